#include "comma_text.h"

#include <gtest/gtest.h>

using namespace varnholt;

TEST(CommaText, ListsWriteAsTheClassLibraryWritesThemAndReadBack) {
    struct Case {
        QStringList items;
        QString text;
    };
    const Case cases[] = {
        {{}, ""},
        {{""}, "\"\""},
        {{"", ""}, ","},
        {{"a", ""}, "a,"},
        {{"", "a"}, ",a"},
        {{"a", "", "b"}, "a,,b"},
        {{"a b"}, "\"a b\""},
        {{"tab\there"}, "\"tab\there\""},
        {{"say \"hi\", twice"}, "\"say \"\"hi\"\", twice\""},
        {{"\"", "x"}, "\"\"\"\",x"},
        {{"Gr\u00fc\u00dfe", "\u00ff"}, "Gr\u00fc\u00dfe,\u00ff"},
        {{"http://h/tollmere.dll/soap/ITollmereService"}, "http://h/tollmere.dll/soap/ITollmereService"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(CommaText(c.items), c.text);
        EXPECT_EQ(FromCommaText(c.text), c.items);
    }
}

TEST(CommaText, ReadingSkipsBlanksAndSplitsAtThem) {
    struct Case {
        QString text;
        QStringList items;
    };
    const Case cases[] = {
        {"  a , b", {"a", "b"}},
        {"a b", {"a", "b"}},            // a blank ends an unquoted item
        {"\"a\"b", {"a", "b"}},         // so does a closing quote
        {"a, ", {"a"}},                 // only a comma that ends the text adds an empty item
        {" , ", {""}},
        {"\x01\x1f" "a\n,\tb", {"a", "b"}},
        {"\"x\"\"y", {"x\"y"}},         // a quote never closed runs to the end
        {"\"a,b\" , c", {"a,b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(FromCommaText(c.text), c.items);
    }
}
