#include "data_source_path.h"

#include <gtest/gtest.h>

using namespace tollmere;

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
        // The name is matched trimmed, as the connection reads it.
        {"Provider=P; Data Source =x.mdb", "/f/", "Provider=P;Data Source=/f/x.mdb;"},
        // Quotes in a value are the file name's own once the folder stands before them.
        {"Data Source=\"/abs/x.mdb\"", "/f/", "Data Source=/f/\"/abs/x.mdb\";"},
        // No folder and no value: the entry is dropped.
        {"Provider=P;Data Source=;User ID=u", "", "Provider=P;User ID=u;"},
        {"Provider=P", "", "Provider=P;"},
        {"", "/f/", "Data Source=/f/;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrefixDataSource(c.in, c.folder), c.out) << c.in;
}

// The connection uses the last of repeated keys: a second "Data Source", in
// whatever form, must not slip past the folder.
TEST(DataSourcePath, RefusesStringsThatWouldNameAKeyTwice) {
    struct Case { std::string in, message; };
    const std::string twice = "The connection string names \"";
    const Case cases[] = {
        {"Provider=P;Data Source=Tollmere.mdb;Data Source=/elsewhere/x.db", twice + "Data Source\" more than once"},
        {"Data Source=a;DATA SOURCE=/b", twice + "DATA SOURCE\" more than once"},
        {"Data Source=a; data source =/b", twice + "data source\" more than once"},
        // A quoted value hiding a second entry behind its ";".
        {"Data Source=\"a;Data Source=/b\"", twice + "Data Source\" more than once"},
        {"Provider=P;Data Source=a;provider=Q", twice + "provider\" more than once"},
        {"Data Source=\"a;b\"", "Connection string part 'b\"' has no '='"},
        {"Data Source=x;Password='open", "Connection string has an unclosed quote"},
    };
    for (const auto& c : cases) {
        try {
            std::string result = PrefixDataSource(c.in, "/f/");
            ADD_FAILURE() << c.in << " gave " << result;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.in << ": " << e.what();
        }
    }
}
