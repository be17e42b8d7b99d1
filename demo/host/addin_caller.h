// Calls the add-in the way the host does: the class is created by its
// programmatic identifier and every member is reached through IDispatch by
// name, with the host's objects passed by reference.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

#include "host_adapters/com_ptr.h"

namespace qor::demo {

inline constexpr wchar_t kAddinProgId[] = L"QorERPSwitchTAXCategory.clsMain";

enum class Procedure { NewVatRates, RestoreCategories, ItemVatCategory };

// The entry method's name on the add-in's class.
const wchar_t* EntryMethodOf(Procedure procedure);

struct CallOutcome {
    bool ok = false;
    long result = 0;      // the entry method's result when ok
    std::string failure;  // what went wrong otherwise (UTF-8)
};

// Creates a fresh instance and calls the procedure's entry method; returns
// when the add-in's dialog has closed. session, selection and object are the
// host's objects; the last two are used by the item procedure only.
CallOutcome CallAddin(Procedure procedure, IDispatch* session, IDispatch* selection, IDispatch* object);

}  // namespace qor::demo
