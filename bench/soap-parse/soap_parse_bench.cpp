// ParseEnvelope on requests of growing size, beside pugixml's own parse of the
// same text (the floor: what reading costs without the reader's checks).
#include "envelope_reader.h"
#include "xml_chars.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>

using namespace platform::soap;

namespace {

// A list of user records with text outside ASCII and character references,
// as a large answer or request carries them.
std::string Message(int records) {
    std::string body;
    for (int i = 0; i < records; ++i)
        body += "<NS2:TTollmereUserRecord id=\"" + std::to_string(i + 1) +
                "\"><TollmereUserName>Gr\xC3\xBC\xC3\x9F user " + std::to_string(i) +
                " &amp; co&#13;&#10;</TollmereUserName><PrimaryEMail>user" + std::to_string(i) +
                "@example.com</PrimaryEMail></NS2:TTollmereUserRecord>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
           "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:NS2=\"urn:TollmereService\">"
           "<SOAP-ENV:Body><NS1:GetAllAdministratorsResponse xmlns:NS1=\"urn:x\"/>" +
           body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

void PugixmlParseOnly(benchmark::State& state) {
    std::string text = Message(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size(),
                                                 pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype,
                                                 pugi::encoding_utf8));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// The character check of the reader on its own: its share of the above.
void CharacterCheckOnly(benchmark::State& state) {
    std::string text = Message(static_cast<int>(state.range(0)));
    for (auto _ : state) CheckDocumentCharacters(text);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void ParseEnvelopeWithChecks(benchmark::State& state) {
    std::string text = Message(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ParsedEnvelope env;
        ParseEnvelope(text, env);
        benchmark::DoNotOptimize(env.first);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// 10 records (about 2 KB) to 5000 (about 1 MiB, the service's request limit).
BENCHMARK(PugixmlParseOnly)->Arg(10)->Arg(500)->Arg(5000);
BENCHMARK(CharacterCheckOnly)->Arg(10)->Arg(500)->Arg(5000);
BENCHMARK(ParseEnvelopeWithChecks)->Arg(10)->Arg(500)->Arg(5000);

}  // namespace

BENCHMARK_MAIN();
