// The DLL's one piece of global state: its module handle, the counts behind
// DllCanUnloadNow, the cached type information of _clsMain, and the one
// loaded component that every clsMain object is bound to.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "component/component.h"

namespace qor::win32 {

void SetModuleHandle(HMODULE module);
HMODULE ModuleHandle();

void ObjectCreated();
void ObjectDestroyed();
void LockModule(bool lock);
bool ModuleInUse();

// A new reference to the type information of _clsMain, from the type library
// embedded in this DLL; loaded once.
HRESULT ClsMainTypeInfo(ITypeInfo** info);

// Created on first use; lives until the DLL is unloaded.
Component& TheComponent();

// DLL_PROCESS_DETACH: release what the module holds; at process exit
// (processEnding) nothing is destroyed, because the libraries it would call
// may already be gone.
void ReleaseModuleState(bool processEnding);

}  // namespace qor::win32
