// Applies new VAT rates to one tax category while its current rates stay
// available under a second one: copy the rate rows and the posting-model
// accounts, write the new rates, and move the documents that must still be
// computed with the old rates. Runs inside the caller's unit of work.
#pragma once

#include <cstdint>
#include <string>

#include "host/host_model.h"

namespace qor::engine {

// NewVatPercArr: an array of rates indexed by VAT category code; an element
// not greater than 0 means no new rate there. Anything but an array of
// numbers, or bounds beyond 16 bits, raises ValueTypeError before any
// statement runs. Codes below 0 and oldCat equal to toOldCat are refused with
// kStatusRefusedInput, nothing run.
int32_t ExecuteTaxTransfer(const Value& NewVatPercArr, int16_t oldCat, int16_t toOldCat,
                           HostBusinessObject& pLockedObj, std::string& szErrorString);

// The sales document headers (or, in history mode, their history rows) that
// satisfy the document-state condition move from oldCat to toOldCat. The
// dialect is read afresh from pLockedObj's session on every call.
int32_t TransferDocumentHeaders(const std::string& table, bool history, int16_t oldCat, int16_t toOldCat,
                                HostBusinessObject& pLockedObj);

// Every row of the table moves from oldCat to toOldCat; nothing runs when they are equal.
int32_t TransferTableCategory(int16_t oldCat, int16_t toOldCat, const std::string& table, const std::string& column,
                              HostBusinessObject& pLockedObj);

}  // namespace qor::engine
