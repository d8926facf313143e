-- wrk request: one PingService call (the envelope in $PING_BODY_FILE), posted
-- over kept-alive connections.
local file = assert(io.open(assert(os.getenv("PING_BODY_FILE"), "PING_BODY_FILE is not set"), "rb"))
wrk.method = "POST"
wrk.headers["Content-Type"] = "text/xml; charset=utf-8"
wrk.headers["SOAPAction"] = '"urn:TollmereService-ITollmereService#PingService"'
wrk.body = file:read("*a")
file:close()
