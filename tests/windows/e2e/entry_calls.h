// The three entry methods called as the host calls them: the stand-in
// session (and, for the items, its selection) exposed over IDispatch, on a
// fresh add-in created by its ProgID. S_OK when the method returned 0.
#pragma once

#include <windows.h>

#include <memory>

#include "e2e/e2e_context.h"

namespace qor::e2e {

HRESULT CallNewVatApply(Context& context, const std::shared_ptr<standin::StandinSession>& session);
HRESULT CallErpDoActions(Context& context, const std::shared_ptr<standin::StandinSession>& session);
HRESULT CallUpdateVatCateg(Context& context, const std::shared_ptr<standin::StandinSession>& session);

}  // namespace qor::e2e
