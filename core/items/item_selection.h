// The rest of UpdateVATCateg after its rights check: rows must be selected,
// their keys readable, and all of them in one VAT category; then the item
// dialog gets the session, the keys and that category and is shown.
#pragma once

#include <memory>
#include <string>

#include "component/component.h"
#include "host/host_model.h"

namespace qor::items {

std::string CategoryCountQuery(const std::string& keyList);
std::string CategoryQuery(const std::string& keyList, int32_t databaseKind);

// Every outcome is reported to the user, a shared category that is null or
// no 16-bit integer included (a message, no dialog). session is m_Session
// (the queries run through it); dialogSession is the object the host passed,
// which the dialog receives. A failure the host raises is not caught.
void CheckSelectionAndShowDialog(Component& component, HostSession& session,
                                 std::shared_ptr<HostSession> dialogSession, HostIterator& pIter);

}  // namespace qor::items
