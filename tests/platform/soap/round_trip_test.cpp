// The client writes, the server reads and answers, the client reads: every value kind
// survives the trip, and the client reads answers by the rules of either side.
#include "soap_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>

using namespace platform::soap;

namespace {

// Answer text for ReadResponse uses the same envelope as requests; only the name differs.
std::string Answer(const std::string& bodyContent) { return Envelope(bodyContent); }

// Each text goes through MakeItem with every kind; the server sets Marked only for a non-empty
// tag, so tag "t" must come back Marked, with Note tag=t.
TEST(RoundTrip, StringsAndEnumsKeepEveryCharacterAndValue) {
    SoapClient client = LoopbackClient();
    // Covers the empty string, leading and trailing blanks, markup characters that need escaping,
    // multibyte UTF-8 and a newline; each must come back unchanged, so nothing may be trimmed or
    // left escaped.
    const std::string texts[] = {"", "  spaced  ", "<a href=\"#1\">&amp;</a>'", "Zo\xC3\xAB \xE2\x82\xAC", "line1\nline2"};
    for (const std::string& text : texts) {
        for (TTestKind kind : {tkNone, tkPlain, tkSQLLike, tkCustom}) {
            auto r = client.Call("MakeItem", {text, kind, "t"}).TakeRecord<TItem>();
            ASSERT_TRUE(r);
            EXPECT_EQ(r->Name, text);
            EXPECT_EQ(r->Kind, kind);
            EXPECT_TRUE(r->Marked);
            EXPECT_EQ(r->Note, "tag=t");
        }
    }
}

TEST(RoundTrip, RecordParameterWithEveryFieldKind) {
    SoapClient client = LoopbackClient();
    // The int32 extremes and the values next to zero. Marked is true for even ids, so INT32_MIN
    // and 0 are Marked while -1 and INT32_MAX are not; negative ids pick tkSQLLike and Hidden.
    for (int32_t id : {INT32_MIN, -1, 0, INT32_MAX}) {
        TItem u;
        u.ItemID = id;
        u.Marked = id % 2 == 0;
        u.Name = "n<&>";
        u.Kind = id < 0 ? tkSQLLike : tkCustom;
        u.Note = "p w";
        u.Hidden = id < 0;
        // The server answers Key with the record's ItemID and Message with Describe of the record
        // it decoded plus "/" and the tag, so any field lost on the way changes Message.
        auto r = client.Call("AddItem", {u, "s"}).TakeRecord<TAnswer>();
        EXPECT_EQ(r->Key, id);
        EXPECT_EQ(r->Message, Describe(u) + "/s");
    }
    // A null record pointer sends no record; the server's AddItem then does not fill its answer,
    // so Success stays false.
    auto none = client.Call("AddItem", {static_cast<const TRemotable*>(nullptr), ""}).TakeRecord<TAnswer>();
    EXPECT_FALSE(none->Success);
    EXPECT_EQ(none->Key, -1);  // as the server's own record left it
}

TEST(RoundTrip, NestedRecordsComeBackWhole) {
    SoapClient client = LoopbackClient();
    TNode root;
    TNode* at = &root;
    // Five levels named level0 to level4; a Child is made only while i < 4, so the last node has
    // none.
    for (int i = 0; i < 5; ++i) {
        at->Name = "level" + std::to_string(i);
        if (i < 4) at = (at->Child = std::make_unique<TNode>()).get();
    }
    auto back = client.Call("EchoNode", {root}).TakeRecord<TNode>();
    int depth = 0;
    // Walks the echoed chain and checks each name in order; depth ends at 5 only if no level was
    // lost or added.
    for (TNode* n = back.get(); n; n = n->Child.get()) EXPECT_EQ(n->Name, "level" + std::to_string(depth++));
    EXPECT_EQ(depth, 5);
}

TEST(RoundTrip, ListsOfAnySizeAndOwnedElements) {
    SoapClient client = LoopbackClient();
    // The count of live TNodes before any list is made; the same count at the end means every
    // TNode built for the answers was freed, since `list` and `nodes` are released at each loop
    // pass.
    int before = TNode::live;
    // An empty list, a small one and one of 3000 elements, each with its own id and href on the
    // wire.
    for (int n : {0, 3, 3000}) {
        auto list = client.Call("ListItems", {std::to_string(n)}).TakeRecord<TItemList>();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->Count, n);
        ASSERT_EQ(list->Items.size(), static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) EXPECT_EQ(list->Items[i]->Name, "item" + std::to_string(i + 1));
        auto nodes = client.Call("ListNodes", {n}).TakeRecord<TNodeList>();
        ASSERT_TRUE(nodes);
        ASSERT_EQ(nodes->Nodes.size(), static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) EXPECT_EQ(nodes->Nodes[i]->Name, "node" + std::to_string(i + 1));
    }
    EXPECT_EQ(TNode::live, before);
}

TEST(RoundTrip, ScalarAndVoidResults) {
    SoapClient client = LoopbackClient();
    // Renew answers true only for the tag "live"; Forget returns nothing, so its result kind is
    // None; Join's values come from the server's Join handler.
    EXPECT_TRUE(client.Call("Renew", {"live"}).Bool());
    EXPECT_FALSE(client.Call("Renew", {"dead"}).Bool());
    EXPECT_TRUE(client.Call("Ping", {}).Bool());
    EXPECT_EQ(client.Call("Forget", {"x"}).Kind(), SoapKind::None);
    auto joined = client.Call("Join", {"ann", "pw"}).TakeRecord<TItem>();
    EXPECT_EQ(joined->Name, "ann:pw");
    EXPECT_TRUE(joined->Marked);
    EXPECT_EQ(joined->ItemID, 7);
}

TEST(RoundTrip, VarRecordIsFilledIntoTheCallersObject) {
    SoapClient client = LoopbackClient();
    TItem mine;
    mine.Note = "kept";
    // SoapValue::InOut passes `mine` both ways: the server's GetItem sets ItemID, Marked, Name and
    // Kind, and the answer's copy is filled back into `mine`, so Note "kept" survives and Kind
    // tkCustom shows as 3 in Describe.
    auto r = client.Call("GetItem", {42, "s", SoapValue::InOut(&mine)}).TakeRecord<TAnswer>();
    EXPECT_TRUE(r->Success);
    EXPECT_EQ(r->Key, 42);
    EXPECT_EQ(Describe(mine), "42|1|item42|3|kept|0");
}

TEST(RoundTrip, ServerFaultsRaiseWithTheirTextExactly) {
    SoapClient client = LoopbackClient();
    // boom throws with a message and fail with an empty one; the faultstring must come back
    // exactly, the empty one included.
    for (auto [tag, text] : {std::pair<const char*, const char*>{"boom", "Database unavailable"}, {"fail", ""}}) {
        try {
            client.Call("Forget", {tag});
            ADD_FAILURE() << "no fault for " << tag;
        } catch (const ERemotableException& e) {
            EXPECT_STREQ(e.what(), text);
            EXPECT_EQ(e.FaultCode(), "SOAP-ENV:Server");
            EXPECT_EQ(e.FaultActor(), "");
        }
    }
}

TEST(RoundTrip, CallsOnSeveralThreadsShareNothing) {
    // Binds the interface on this thread before any worker starts.
    BoundTestInterface();
    std::vector<std::thread> threads;
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t) {
        // Ids t * 100 + i never repeat across threads (0 to 49, 100 to 149 and so on), so an
        // answer or record handed to the wrong call shows as a mismatch; each thread counts only
        // in its own slot of `good`.
        threads.emplace_back([t, &good] {
            SoapClient client = LoopbackClient();
            for (int i = 0; i < 50; ++i) {
                TItem mine;
                auto r = client.Call("GetItem", {t * 100 + i, "s", SoapValue::InOut(&mine)}).TakeRecord<TAnswer>();
                if (r->Key == t * 100 + i && mine.ItemID == t * 100 + i) ++good[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(good[t], 50);
    // Every service object made by the 200 calls has been destroyed.
    EXPECT_EQ(LiveServiceObjects(), 0);
}

// Operation metadata for the reader tests, taken from the bound interface.
const OperationInfo& Op(const char* name) { return BoundTestInterface().Operation(name); }

TEST(ClientReading, ResultIsTheOnlyChildOrTheOneNamedResultOrReturn) {
    std::string item = "<Name>S</Name><Marked>1</Marked><ItemID>3</ItemID>";
    const std::string answers[] = {
        // the only child, whatever its name, with a foreign xsi:type
        "<r:Whatever xmlns:r=\"urn:r\"><anything xsi:type=\"q:Other\" xmlns:q=\"urn:q\">" + item + "</anything></r:Whatever>",
        // several children: the one named Result, in any case, found by href among them
        "<x:R xmlns:x=\"urn:x\"><junk/><RESULT href=\"#5\"/><z id=\"5\" xsi:type=\"NS2:Nope\">" + item + "</z></x:R>",
        "<x:R xmlns:x=\"urn:x\"><junk/><return>" + item + "</return></x:R>",
    };
    // The first answer has one child with any name and an xsi:type from another namespace; the
    // second finds RESULT in any case among siblings and follows its href, even though the
    // target's xsi:type names an unknown type; the third uses return. Each must read as Join's
    // TItem, so the type comes from the operation, not from xsi:type.
    for (const std::string& a : answers) {
        auto r = ReadResponse(Op("Join"), Answer(a), {"", ""}).TakeRecord<TItem>();
        ASSERT_TRUE(r) << a;
        EXPECT_EQ(r->Name, "S");
        EXPECT_TRUE(r->Marked);
        EXPECT_EQ(r->ItemID, 3);
    }
}

TEST(ClientReading, AnswersItCannotReadAreErrors) {
    const std::pair<std::string, std::string> bad[] = {
        {Answer("<x:R xmlns:x=\"urn:x\"><a/><b/></x:R>"), "The answer to Ping carries no result"},
        {Answer("<x:R xmlns:x=\"urn:x\"/>"), "The answer to Ping carries no result"},
        {"<Envelope><Body/></Envelope>", "The message is not a SOAP 1.1 Envelope"},
        {"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body><a/>"
         "</SOAP-ENV:Body><SOAP-ENV:Body/></SOAP-ENV:Envelope>", "The SOAP Envelope holds more than one Body"},
        {"not xml", "The message is not well-formed XML"},
    };
    // Two children with neither name, or none at all, give no result; the other texts fail on the
    // envelope before any result is sought. Each is raised as ESoapError whose text starts with
    // the expected message.
    for (const auto& [text, message] : bad) {
        try {
            ReadResponse(Op("Ping"), text, {});
            ADD_FAILURE() << text;
        } catch (const ESoapError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
        }
    }
}

TEST(ClientReading, FaultKeepsCodeActorAndDetail) {
    std::string fault = Answer("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode><faultstring> two  words </faultstring>"
                               "<faultactor>urn:a</faultactor><detail><why>because</why></detail></SOAP-ENV:Fault>");
    // The faultstring keeps its inner and outer blanks exactly; detail comes back as the XML
    // inside the detail element.
    try {
        ReadResponse(Op("Ping"), fault, {});
        ADD_FAILURE();
    } catch (const ERemotableException& e) {
        EXPECT_STREQ(e.what(), " two  words ");
        EXPECT_EQ(e.FaultCode(), "SOAP-ENV:Client");
        EXPECT_EQ(e.FaultActor(), "urn:a");
        EXPECT_EQ(e.Detail(), "<why>because</why>");
    }
}

TEST(ClientReading, VoidOperationNeedsNoResultAndEmptyListReadsEmpty) {
    // A void operation reads as None from a response element with no children.
    EXPECT_EQ(ReadResponse(Op("Forget"), Answer("<NS1:ForgetResponse/>"), {""}).Kind(), SoapKind::None);
    // A zero-length SOAP-ENC array declared as TItem[0] reads back as an empty Items vector.
    std::string empty = Answer(
        "<NS1:ListItemsResponse><return href=\"#1\"/><NS2:TItemList id=\"1\">"
        "<Success>true</Success><Count>0</Count><Items xsi:type=\"SOAP-ENC:Array\" "
        "SOAP-ENC:arrayType=\"NS2:TItem[0]\"/></NS2:TItemList></NS1:ListItemsResponse>");
    auto list = ReadResponse(Op("ListItems"), empty, {""}).TakeRecord<TItemList>();
    EXPECT_TRUE(list->Success);
    EXPECT_EQ(list->Count, 0);
    EXPECT_TRUE(list->Items.empty());
}

// Too few arguments, an int where Renew takes a string, a TAnswer where AddItem takes a TItem, or
// an unknown operation: each is reported as std::logic_error.
TEST(ClientWriting, WrongArgumentsAreProgrammingErrors) {
    SoapClient client = LoopbackClient();
    EXPECT_THROW(client.Call("Renew", {}), std::logic_error);
    EXPECT_THROW(client.Call("Renew", {5}), std::logic_error);
    TAnswer wrongClass;
    EXPECT_THROW(client.Call("AddItem", {wrongClass, ""}), std::logic_error);
    EXPECT_THROW(client.Call("NoSuchOperation", {}), std::logic_error);
}

}  // namespace
