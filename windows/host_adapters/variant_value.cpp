/*
 * Converts between COM VARIANTs and the program's own Value, in both directions. On the way in,
 * VariantToValue follows references, then hands arrays to ArrayToValue and objects to
 * ScriptArrayToValue; both call it back for each element, so nested arrays become nested
 * ValueArrays. Scalars are copied into a local Variant and switched on by type, and a type without
 * a case raises ValueTypeError. On the way out, ValueToVariant fills a Variant from the held value
 * and builds arrays through SafeArrayOfVariants, whose constructor calls ValueToVariant again for
 * each element.
 */
#include "host_adapters/variant_value.h"

#include <oleauto.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "host_adapters/dispatch_caller.h"
#include "host_adapters/wide_text.h"

namespace qor::win32 {
namespace {

// Dereferences VT_BYREF (and a variant by reference holding another variant).
const VARIANT& Dereferenced(const VARIANT& v) {
    const VARIANT* current = &v;
    // Only a reference to another variant is followed here. Something like VT_I4 | VT_BYREF leaves
    // the loop unchanged: VariantCopyInd resolves it later, while VariantToValue itself resolves
    // references to arrays and objects.
    while (V_VT(current) == (VT_VARIANT | VT_BYREF)) {
        if (!V_VARIANTREF(current)) throw ValueTypeError("a null variant reference");
        current = V_VARIANTREF(current);
    }
    return *current;
}

// The size of one element of each type an array of rates may hold; 0 for
// every other type (records, interfaces, error codes...), which is refused
// before an element is read, since reading it would need its own storage.
std::size_t ReadableElementSize(VARTYPE type) {
    switch (type) {
        case VT_I1:
        case VT_UI1: return 1;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL: return 2;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_R4: return 4;
        case VT_I8:
        case VT_UI8:
        case VT_R8:
        case VT_CY:
        case VT_DATE: return 8;
        // A pointer, so 4 bytes in a 32-bit build and 8 in a 64-bit one; VARIANT's size differs
        // between the two as well.
        case VT_BSTR: return sizeof(BSTR);
        case VT_DECIMAL: return sizeof(DECIMAL);
        case VT_VARIANT: return sizeof(VARIANT);
        default: return 0;
    }
}

// One element, read into storage of its own type, as a variant of that type.
Variant ArrayElement(SAFEARRAY* array, LONG index, VARTYPE type) {
    Variant element;
    VARIANT* v = element.get();
    HRESULT hr = S_OK;
    if (type == VT_VARIANT) {
        // The copied element brings its own type field, so none is set in this branch.
        hr = SafeArrayGetElement(array, &index, v);
    } else if (type == VT_DECIMAL) {
        DECIMAL number{};
        hr = SafeArrayGetElement(array, &index, &number);
        // The decimal covers the whole variant, its type field included.
        V_DECIMAL(v) = number;
        // Must come after the assignment, which has just overwritten the type field with the
        // decimal's reserved word.
        V_VT(v) = VT_DECIMAL;
    } else {
        // Every other readable type fits the variant's 8-byte value part; a
        // BSTR comes back as a copy, which the variant then owns.
        hr = SafeArrayGetElement(array, &index, &V_UI8(v));
        // Set only on success, so that a failed read never leaves a type such as VT_BSTR over a
        // value that was not filled in.
        if (SUCCEEDED(hr)) V_VT(v) = type;
    }
    if (FAILED(hr)) {
        // VariantInit marks the variant empty without freeing anything, so whatever a failed read
        // left behind is not taken for an owned value.
        VariantInit(v);
        throw ValueTypeError("an array element cannot be read");
    }
    return element;
}

// Borrows the array and never destroys it. Shape, element type and element size are all checked
// before the first read. The lower bound is kept: bounds 1 to 3 give three elements and lowerBound
// 1.
Value ArrayToValue(SAFEARRAY* array) {
    if (!array) throw ValueTypeError("a null array");
    if (SafeArrayGetDim(array) != 1) throw ValueTypeError("the array is not one-dimensional");
    LONG lower = 0;
    // Bounds are inclusive, so an array without elements has an upper bound one below its lower
    // bound, and the loop below does not run.
    LONG upper = -1;
    if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper)))
        throw ValueTypeError("the array's bounds cannot be read");
    VARTYPE elementType = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(array, &elementType))) throw ValueTypeError("the array's element type is unknown");
    const std::size_t size = ReadableElementSize(elementType);
    if (size == 0)
        throw ValueTypeError("an array of elements of an unsupported type (" + std::to_string(elementType) + ")");
    // ArrayElement picks its storage by type, but SafeArrayGetElement copies as many bytes as the
    // array's own descriptor says. Elements of 16 bytes in an array marked VT_I4 would run past
    // the 8-byte value part.
    if (SafeArrayGetElemsize(array) != size)
        throw ValueTypeError("the array's elements are not of the size of their type (" +
                             std::to_string(elementType) + ")");
    ValueArray result;
    result.lowerBound = lower;
    // The temporary Variant lives until the end of the full expression, so the reference passed to
    // VariantToValue stays valid during the conversion.
    for (LONG i = lower; i <= upper; ++i) result.elements.push_back(VariantToValue(*ArrayElement(array, i, elementType).get()));
    return Value(std::move(result));
}

// A script array (JScript) is an object with a length and members "0", "1"...
Value ScriptArrayToValue(IDispatch* object) {
    DispatchCaller caller{ComPtr<IDispatch>(object)};
    if (!caller.hasMember(L"length")) throw ValueTypeError("an object where an array was expected");
    const LONG length = ResultInt32(caller.get(L"length"));
    ValueArray result;
    for (LONG i = 0; i < length; ++i) result.elements.push_back(VariantToValue(*caller.get(std::to_wstring(i)).get()));
    return Value(std::move(result));
}

}  // namespace

SafeArrayOfVariants::SafeArrayOfVariants(const ValueArray& array) {
    // Element count first, then the lower bound. The source's lowerBound is not carried over:
    // three elements starting at 1 go out as 0 to 2.
    SAFEARRAYBOUND bound{static_cast<ULONG>(array.elements.size()), 0};
    array_ = SafeArrayCreate(VT_VARIANT, 1, &bound);
    if (!array_) throw std::bad_alloc();
    for (LONG i = 0; i < static_cast<LONG>(array.elements.size()); ++i) {
        Variant element = ValueToVariant(array.elements[static_cast<std::size_t>(i)]);
        if (FAILED(SafeArrayPutElement(array_, &i, element.get()))) throw std::runtime_error("an array element cannot be stored");
    }
}

// Destroying the array also clears the variants in it. After release() the pointer is null and
// nothing is destroyed here.
SafeArrayOfVariants::~SafeArrayOfVariants() {
    if (array_) SafeArrayDestroy(array_);
}

// Passes ownership to the caller, who must destroy the array or place it in a VARIANT that will be
// cleared.
SAFEARRAY* SafeArrayOfVariants::release() {
    SAFEARRAY* result = array_;
    array_ = nullptr;
    return result;
}

Value VariantToValue(const VARIANT& original) {
    const VARIANT& v = Dereferenced(original);
    // VT_ARRAY is a flag combined with the element type, so it is tested as a bit before the
    // switch, which compares whole type values. A null inner reference is passed on as a null
    // array, which ArrayToValue refuses.
    if (V_VT(&v) & VT_ARRAY) {
        return ArrayToValue((V_VT(&v) & VT_BYREF) ? (V_ARRAYREF(&v) ? *V_ARRAYREF(&v) : nullptr) : V_ARRAY(&v));
    }
    if (V_VT(&v) == VT_DISPATCH || V_VT(&v) == (VT_DISPATCH | VT_BYREF)) {
        IDispatch* object = V_VT(&v) == VT_DISPATCH ? V_DISPATCH(&v) : (V_DISPATCHREF(&v) ? *V_DISPATCHREF(&v) : nullptr);
        if (!object) throw ValueTypeError("an empty object where a value was expected");
        return ScriptArrayToValue(object);
    }
    Variant plain;
    // Plain copy of what a reference points at, so the cases below see values only.
    if (FAILED(VariantCopyInd(plain.get(), const_cast<VARIANT*>(&v)))) throw ValueTypeError("the value cannot be read");
    const VARIANT& p = *plain.get();
    switch (V_VT(&p)) {
        case VT_EMPTY: return Value();
        case VT_NULL: return Value::null();
        // VARIANT_TRUE is -1, but any nonzero value counts as true here.
        case VT_BOOL: return Value(V_BOOL(&p) != VARIANT_FALSE);
        case VT_I1: return Value(static_cast<int32_t>(V_I1(&p)));
        case VT_UI1: return Value(static_cast<int32_t>(V_UI1(&p)));
        case VT_I2: return Value(static_cast<int32_t>(V_I2(&p)));
        case VT_UI2: return Value(static_cast<int32_t>(V_UI2(&p)));
        case VT_I4: return Value(static_cast<int32_t>(V_I4(&p)));
        case VT_INT: return Value(static_cast<int32_t>(V_INT(&p)));
        // Widened to 64 bits because the upper half of the range does not fit int32_t: 4294967295
        // would otherwise become -1.
        case VT_UI4: return Value(static_cast<int64_t>(V_UI4(&p)));
        case VT_UINT: return Value(static_cast<int64_t>(V_UINT(&p)));
        case VT_I8: return Value(static_cast<int64_t>(V_I8(&p)));
        case VT_UI8:
            // The result is signed: 9223372036854775808 would turn negative in the cast, so it is
            // refused instead.
            if (V_UI8(&p) > static_cast<ULONGLONG>(INT64_MAX)) throw ValueTypeError("the number is too large");
            return Value(static_cast<int64_t>(V_UI8(&p)));
        case VT_R4: return Value(static_cast<double>(V_R4(&p)));
        case VT_R8: return Value(V_R8(&p));
        case VT_BSTR: return Value(BstrToUtf8(V_BSTR(&p)));
        case VT_CY:
        case VT_DECIMAL:
        case VT_DATE: {
            // The system does the conversion: a stored currency integer of 125000 becomes 12.5,
            // and a date becomes its day count, 1.5 being noon on 31 December 1899. A decimal with
            // more digits than a double holds is rounded.
            Variant asDouble;
            if (FAILED(VariantChangeType(asDouble.get(), const_cast<VARIANT*>(&p), 0, VT_R8))) throw ValueTypeError("the number cannot be read");
            return Value(V_R8(asDouble.get()));
        }
        default: throw ValueTypeError("a value of an unsupported type (" + std::to_string(V_VT(&p)) + ")");
    }
}

Variant ValueToVariant(const Value& value) {
    Variant result;
    VARIANT* v = result.get();
    value.visit([&](const auto& held) {
        using T = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<T, Value::Empty>) {
            V_VT(v) = VT_EMPTY;
        } else if constexpr (std::is_same_v<T, Value::Null>) {
            V_VT(v) = VT_NULL;
        } else if constexpr (std::is_same_v<T, int64_t>) {
            // The width follows the number, not its origin: 5 goes out as VT_I4 even if it was
            // read from a VT_I8, and 3000000000 goes out as VT_I8.
            if (held >= INT32_MIN && held <= INT32_MAX) {
                V_VT(v) = VT_I4;
                V_I4(v) = static_cast<LONG>(held);
            } else {
                V_VT(v) = VT_I8;
                V_I8(v) = held;
            }
        } else if constexpr (std::is_same_v<T, double>) {
            V_VT(v) = VT_R8;
            V_R8(v) = held;
        } else if constexpr (std::is_same_v<T, bool>) {
            V_VT(v) = VT_BOOL;
            // COM's true has all bits set (-1); assigning the C++ bool directly would store 1.
            V_BOOL(v) = held ? VARIANT_TRUE : VARIANT_FALSE;
        } else if constexpr (std::is_same_v<T, std::string>) {
            // The string is made before the type is set, so if the conversion throws, the variant
            // does not claim a BSTR it never received. The array branch keeps the same order.
            V_BSTR(v) = Bstr::FromUtf8(held).release();
            V_VT(v) = VT_BSTR;
        } else {
            V_ARRAY(v) = SafeArrayOfVariants(*held).release();
            V_VT(v) = VT_ARRAY | VT_VARIANT;
        }
    });
    return result;
}

}  // namespace qor::win32
