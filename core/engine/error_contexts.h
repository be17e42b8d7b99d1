// The error contexts the engine leaves in szErrorString: each names the table
// of the step being run, begins and ends with a blank, and is completed by
// the caller with the regime word ("κανονική." or "μειωμένη.").
#pragma once

namespace qor::engine::context {

inline constexpr const char* kSwitchInvVat = " Προβλημα στην ενημέρωση του πίνακα InvVat για την φορολογική κατηγορία ";
inline constexpr const char* kSwitchClient = " Προβλημα στην ενημέρωση του πίνακα Client για την φορολογική κατηγορία ";
inline constexpr const char* kSwitchSupplier = " Προβλημα στην ενημέρωση του πίνακα Supplier για την φορολογική κατηγορία ";
inline constexpr const char* kHistDocHdSal = " Προβλημα στην ενημέρωση του πίνακα HistDocHdSal για την φορολογική κατηγορία ";
inline constexpr const char* kInvoicePrepClient =
    " Προβλημα στην ενημέρωση του πίνακα InvoicePrepClient για την φορολογική κατηγορία ";
inline constexpr const char* kDocHdSal = " Προβλημα στην ενημέρωση του πίνακα DocHdSal για την φορολογική κατηγορία ";
inline constexpr const char* kAPMdlAcs = " Προβλημα στην ενημέρωση του πίνακα APMdlAcs για την φορολογική κατηγορία ";
inline constexpr const char* kDocHdPur = " Προβλημα στην ενημέρωση του πίνακα DocHdPur για την φορολογική κατηγορία ";

inline constexpr const char* kTransferInsertInvVat =
    " Προβλημα στην εισαγωγή νέων εγγραφών του πίνακα InvVat για την φορολογική κατηγορία ";
inline constexpr const char* kTransferUpdateInvVat = kSwitchInvVat;

// Refusals of input that would merge or scatter categories irreversibly.
inline constexpr const char* kRefusedNoCategory =
    " Η εκτέλεση απορρίφθηκε: δεν έχει επιλεγεί έγκυρη φορολογική κατηγορία για την φορολογική κατηγορία ";
inline constexpr const char* kRefusedSameCategory =
    " Η εκτέλεση απορρίφθηκε: η ίδια φορολογική κατηγορία δόθηκε ως προέλευση και ως προορισμός, "
    "κάτι που θα συγχώνευε τις κατηγορίες, για την φορολογική κατηγορία ";

}  // namespace qor::engine::context
