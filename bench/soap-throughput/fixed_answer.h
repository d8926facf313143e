// The PingService answer both floors of the SOAP throughput benchmark send.
#pragma once

// The literal's size counts its terminating NUL, so senders take sizeof kPingAnswer - 1 as the
// body length. The adjacent raw-string pieces join into one literal with nothing between them.
inline constexpr char kPingAnswer[] =
    R"(<?xml version="1.0" encoding="utf-8"?>)"
    R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" )"
    R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
    R"(xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/">)"
    R"(<SOAP-ENV:Body SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/">)"
    R"(<NS1:PingServiceResponse xmlns:NS1="urn:TollmereService-ITollmereService">)"
    R"(<return xsi:type="xsd:boolean">true</return></NS1:PingServiceResponse>)"
    R"(</SOAP-ENV:Body></SOAP-ENV:Envelope>)";
