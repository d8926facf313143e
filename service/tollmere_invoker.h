// Binds ITollmereService to the SOAP layer: each decoded call runs on a new
// TTollmereServiceImpl, freed with everything else of the call once answered.
#pragma once

namespace tollmere {

// Registers the types, the interface and the implementation; once per process
// (later calls do nothing). Requests then go to HandleSoapRequest. An operation
// name of the implementation that the contract lacks throws std::logic_error.
void RegisterTollmereService();

}  // namespace tollmere
