// The client writes, the server reads and answers, the client reads: every value kind
// survives the trip, and the client reads answers by the rules of either side.
#include "soap_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>

using namespace platform::soap;
using namespace tollmere::contract;

namespace {

std::string Answer(const std::string& bodyContent) { return Envelope(bodyContent); }

TEST(RoundTrip, StringsAndEnumsKeepEveryCharacterAndValue) {
    SoapClient client = LoopbackClient();
    const std::string texts[] = {"", "  spaced  ", "<a href=\"#1\">&amp;</a>'", "Zo\xC3\xAB \xE2\x82\xAC", "line1\nline2"};
    const TTollmereDataSourceType types[] = {zkdstUNKNOWN, zkdstAccess, zkdstSQLServer, zkdstCustomConnStr};
    for (const std::string& text : texts) {
        for (TTollmereDataSourceType type : types) {
            auto r = client.Call("SetDatabaseConfig", {text, type, "sid"}).TakeRecord<TDatabaseConfig>();
            ASSERT_TRUE(r);
            EXPECT_EQ(r->ConnectionString, text);
            EXPECT_EQ(r->DBDataSourceType, type);
            EXPECT_TRUE(r->Success);
            EXPECT_TRUE(r->ConfigFileExists);
            EXPECT_EQ(r->ErrorMessage, "session=sid");
        }
    }
}

TEST(RoundTrip, RecordParameterWithEveryFieldKind) {
    SoapClient client = LoopbackClient();
    for (int32_t id : {INT32_MIN, -1, 0, INT32_MAX}) {
        TTollmereUserRecord u;
        u.TollmereUserID = id;
        u.IsAdministrator = id % 2 == 0;
        u.TollmereUserName = "n<&>";
        u.PasswordHash = "0000000000000000";
        u.Password = "p w";
        u.PrimaryEMail = "a@b.c";
        u.Deleted = id < 0;
        auto r = client.Call("AddTollmereUserRecord", {u, "s"}).TakeRecord<TRecordResponse>();
        EXPECT_EQ(r->PrimaryKeyValue, id);
        EXPECT_EQ(r->ErrorMessage, Describe(u) + "/s");
    }
    auto none = client.Call("AddTollmereUserRecord", {static_cast<const TRemotable*>(nullptr), ""})
                    .TakeRecord<TRecordResponse>();
    EXPECT_FALSE(none->Success);
    EXPECT_EQ(none->PrimaryKeyValue, -1);  // as the server's own record left it
}

TEST(RoundTrip, NestedRecordsComeBackWhole) {
    SoapClient client = LoopbackClient();
    TNode root;
    TNode* at = &root;
    for (int i = 0; i < 5; ++i) {
        at->Name = "level" + std::to_string(i);
        if (i < 4) at = (at->Child = std::make_unique<TNode>()).get();
    }
    auto back = client.Call("EchoNode", {root}).TakeRecord<TNode>();
    int depth = 0;
    for (TNode* n = back.get(); n; n = n->Child.get()) EXPECT_EQ(n->Name, "level" + std::to_string(depth++));
    EXPECT_EQ(depth, 5);
}

TEST(RoundTrip, ListsOfAnySizeAndOwnedElements) {
    SoapClient client = LoopbackClient();
    int before = TNode::live;
    for (int n : {0, 3, 3000}) {
        auto list = client.Call("GetAllAdministrators", {std::to_string(n)}).TakeRecord<TTollmereUserRecords>();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->NumRecords, n);
        ASSERT_EQ(list->TollmereUserRecordArray.size(), static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) EXPECT_EQ(list->TollmereUserRecordArray[i]->TollmereUserName, "admin" + std::to_string(i + 1));
        auto nodes = client.Call("ListNodes", {n}).TakeRecord<TNodeList>();
        ASSERT_TRUE(nodes);
        ASSERT_EQ(nodes->Nodes.size(), static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) EXPECT_EQ(nodes->Nodes[i]->Name, "node" + std::to_string(i + 1));
    }
    EXPECT_EQ(TNode::live, before);
}

TEST(RoundTrip, ScalarAndVoidResults) {
    SoapClient client = LoopbackClient();
    EXPECT_TRUE(client.Call("RenewSession", {"live"}).Bool());
    EXPECT_FALSE(client.Call("RenewSession", {"dead"}).Bool());
    EXPECT_TRUE(client.Call("PingService", {}).Bool());
    EXPECT_EQ(client.Call("TerminateSession", {"x"}).Kind(), SoapKind::None);
    auto login = client.Call("GetSessionIDLogIn", {"ann", "pw"}).TakeRecord<TLogInResult>();
    EXPECT_EQ(login->SessionID, "ann:pw");
    EXPECT_TRUE(login->Success && login->IsAdmin);
    EXPECT_EQ(login->TollmereUserID, 7);
}

TEST(RoundTrip, VarRecordIsFilledIntoTheCallersObject) {
    SoapClient client = LoopbackClient();
    TTollmereUserRecord mine;
    mine.Password = "kept";
    auto r = client.Call("GetTollmereUserRecord", {42, "s", SoapValue::InOut(&mine)}).TakeRecord<TRecordResponse>();
    EXPECT_TRUE(r->Success);
    EXPECT_EQ(r->PrimaryKeyValue, 42);
    EXPECT_EQ(Describe(mine), "42|1|user42|0123456789ABCDEF|kept|u@example.org|0");
}

TEST(RoundTrip, ServerFaultsRaiseWithTheirTextExactly) {
    SoapClient client = LoopbackClient();
    for (auto [sid, text] : {std::pair<const char*, const char*>{"boom", "Database unavailable"}, {"fail", ""}}) {
        try {
            client.Call("TerminateSession", {sid});
            ADD_FAILURE() << "no fault for " << sid;
        } catch (const ERemotableException& e) {
            EXPECT_STREQ(e.what(), text);
            EXPECT_EQ(e.FaultCode(), "SOAP-ENV:Server");
            EXPECT_EQ(e.FaultActor(), "");
        }
    }
}

TEST(RoundTrip, CallsOnSeveralThreadsShareNothing) {
    TollmereInterface();
    std::vector<std::thread> threads;
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &good] {
            SoapClient client = LoopbackClient();
            for (int i = 0; i < 50; ++i) {
                TTollmereUserRecord mine;
                auto r = client.Call("GetTollmereUserRecord", {t * 100 + i, "s", SoapValue::InOut(&mine)})
                             .TakeRecord<TRecordResponse>();
                if (r->PrimaryKeyValue == t * 100 + i && mine.TollmereUserID == t * 100 + i) ++good[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(good[t], 50);
    EXPECT_EQ(LiveServiceObjects(), 0);
}

const OperationInfo& Op(const char* name) { return TollmereInterface().Operation(name); }

TEST(ClientReading, ResultIsTheOnlyChildOrTheOneNamedResultOrReturn) {
    std::string login = "<SessionID>S</SessionID><Success>1</Success><TollmereUserID>3</TollmereUserID>";
    const std::string answers[] = {
        // the only child, whatever its name, with a foreign xsi:type
        "<r:Whatever xmlns:r=\"urn:r\"><anything xsi:type=\"q:Other\" xmlns:q=\"urn:q\">" + login + "</anything></r:Whatever>",
        // several children: the one named Result, in any case, found by href among them
        "<x:R xmlns:x=\"urn:x\"><junk/><RESULT href=\"#5\"/><z id=\"5\" xsi:type=\"NS2:Nope\">" + login + "</z></x:R>",
        "<x:R xmlns:x=\"urn:x\"><junk/><return>" + login + "</return></x:R>",
    };
    for (const std::string& a : answers) {
        auto r = ReadResponse(Op("GetSessionIDLogIn"), Answer(a), {"", ""}).TakeRecord<TLogInResult>();
        ASSERT_TRUE(r) << a;
        EXPECT_EQ(r->SessionID, "S");
        EXPECT_TRUE(r->Success);
        EXPECT_EQ(r->TollmereUserID, 3);
    }
}

TEST(ClientReading, AnswersItCannotReadAreErrors) {
    const std::pair<std::string, std::string> bad[] = {
        {Answer("<x:R xmlns:x=\"urn:x\"><a/><b/></x:R>"), "The answer to PingService carries no result"},
        {Answer("<x:R xmlns:x=\"urn:x\"/>"), "The answer to PingService carries no result"},
        {"<Envelope><Body/></Envelope>", "The message is not a SOAP 1.1 Envelope"},
        {"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body><a/>"
         "</SOAP-ENV:Body><SOAP-ENV:Body/></SOAP-ENV:Envelope>", "The SOAP Envelope holds more than one Body"},
        {"not xml", "The message is not well-formed XML"},
    };
    for (const auto& [text, message] : bad) {
        try {
            ReadResponse(Op("PingService"), text, {});
            ADD_FAILURE() << text;
        } catch (const ESoapError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
        }
    }
}

TEST(ClientReading, FaultKeepsCodeActorAndDetail) {
    std::string fault = Answer("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode><faultstring> two  words </faultstring>"
                               "<faultactor>urn:a</faultactor><detail><why>because</why></detail></SOAP-ENV:Fault>");
    try {
        ReadResponse(Op("PingService"), fault, {});
        ADD_FAILURE();
    } catch (const ERemotableException& e) {
        EXPECT_STREQ(e.what(), " two  words ");
        EXPECT_EQ(e.FaultCode(), "SOAP-ENV:Client");
        EXPECT_EQ(e.FaultActor(), "urn:a");
        EXPECT_EQ(e.Detail(), "<why>because</why>");
    }
}

TEST(ClientReading, VoidOperationNeedsNoResultAndEmptyListReadsEmpty) {
    EXPECT_EQ(ReadResponse(Op("TerminateSession"), Answer("<NS1:TerminateSessionResponse/>"), {""}).Kind(),
              SoapKind::None);
    std::string empty = Answer(
        "<NS1:GetAllAdministratorsResponse><return href=\"#1\"/><NS2:TTollmereUserRecords id=\"1\">"
        "<Success>true</Success><NumRecords>0</NumRecords><TollmereUserRecordArray xsi:type=\"SOAP-ENC:Array\" "
        "SOAP-ENC:arrayType=\"NS2:TTollmereUserRecord[0]\"/></NS2:TTollmereUserRecords>"
        "</NS1:GetAllAdministratorsResponse>");
    auto list = ReadResponse(Op("GetAllAdministrators"), empty, {""}).TakeRecord<TTollmereUserRecords>();
    EXPECT_TRUE(list->Success);
    EXPECT_EQ(list->NumRecords, 0);
    EXPECT_TRUE(list->TollmereUserRecordArray.empty());
}

TEST(ClientWriting, WrongArgumentsAreProgrammingErrors) {
    SoapClient client = LoopbackClient();
    EXPECT_THROW(client.Call("RenewSession", {}), std::logic_error);
    EXPECT_THROW(client.Call("RenewSession", {5}), std::logic_error);
    TLogInResult wrongClass;
    EXPECT_THROW(client.Call("AddTollmereUserRecord", {wrongClass, ""}), std::logic_error);
    EXPECT_THROW(client.Call("NoSuchOperation", {}), std::logic_error);
}

}  // namespace
