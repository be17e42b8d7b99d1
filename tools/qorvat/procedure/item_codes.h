// The items named by their codes, as the host's users know them, read to
// their keys from the items before the question: the statements and the
// record work by keys, and a code like "101" could not be told from the key
// 101 on the line.
#pragma once

#include <string>

#include "base/invocation.h"
#include "standin/standin_session.h"

namespace qor::qorvat {

// Sets in.keyList to the keys of in.codes, in their order. Returns why the
// codes cannot be taken (a code no item has, or one two items have), and
// then leaves the keys alone; empty when they are taken.
std::string ResolveItemCodes(ItemsInput& in, standin::StandinSession& session);

}  // namespace qor::qorvat
