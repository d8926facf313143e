#include "data_source_path.h"

#include <gtest/gtest.h>

TEST(DataSourcePath, PutsTheModuleFolderInFrontOfDataSource) {
    struct Case { std::string in, folder, out; };
    const Case cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Tollmere.mdb;Persist Security Info=False",
         "/srv/tm/",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/srv/tm/Tollmere.mdb;Persist Security Info=False;"},
        // The name is found in any case and written back in its own spelling.
        {"Provider=Microsoft.Jet.OLEDB.4.0;data source=db/x.mdb", "/srv/tm/",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/srv/tm/db/x.mdb;"},
        // Missing: added after the last line, naming the folder alone.
        {"Provider=Microsoft.Jet.OLEDB.4.0", "/srv/tm/", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/srv/tm/;"},
        // An absolute path still gets the folder in front of it.
        {"Data Source=/abs/x.mdb", "/srv/tm/", "Data Source=/srv/tm//abs/x.mdb;"},
        // Empty pieces stay; a trailing ";" adds no line.
        {"Provider=P;;Data Source=x.mdb;", "/f/", "Provider=P;;Data Source=/f/x.mdb;"},
        // Only the first "Data Source" line changes.
        {"Data Source=a;DATA SOURCE=b", "/f/", "Data Source=/f/a;DATA SOURCE=b;"},
        // No folder and no value: the entry is dropped.
        {"Provider=P;Data Source=;User ID=u", "", "Provider=P;User ID=u;"},
        {"Provider=P", "", "Provider=P;"},
        {"", "/f/", "Data Source=/f/;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrefixDataSource(c.in, c.folder), c.out) << c.in;
}
