// Binds ITollmereService to the SOAP layer: each decoded call runs on a new
// TTollmereServiceImpl, freed with everything else of the call once answered.
#pragma once

#include "tollmere_contract.h"

#include <span>

namespace tollmere {

// Registers the types, the interface and the implementation; once per process
// (later calls do nothing). Requests then go to HandleSoapRequest. Runs
// CheckTollmereInvoker against the contract first, so a binding that does not
// match it stops the module as it loads.
void RegisterTollmereService();

// Throws std::logic_error, naming the operation, unless the invoker binds each
// operation of `contract` once and no other.
void CheckTollmereInvoker(std::span<const contract::TollmereOperation> contract);

}  // namespace tollmere
