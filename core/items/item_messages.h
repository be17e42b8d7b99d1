// What the item VAT category change tells the user, shared by the selection
// check, the item dialog and the command-line companion.
#pragma once

namespace qor::items::message {

inline constexpr const char* kNoSelection = "Δεν έχουν επιλεγεί εγγραφές";
inline constexpr const char* kKeysProblem = "Πρόβλημα κατά τη διαχείριση των επιλεγμένων εγγραφών.";
inline constexpr const char* kReadProblem = "Πρόβλημα κατά την ανάγνωση του αριθμού των επιλεγμένων εγγραφών.";
inline constexpr const char* kMixedCategories =
    "Όλα τα επιλεγμένα είδη πρέπει να ανήκουν στην ίδια φορολογική κατηγορία";
inline constexpr const char* kInvalidCategory =
    "Η κατηγορία ΦΠΑ των επιλεγμένων ειδών δεν είναι έγκυρη (κενή ή εκτός ορίων). Η διαδικασία δεν μπορεί να συνεχίσει.";
inline constexpr const char* kChooseAnother = "Επιλέξτε νέα κατηγορία ΦΠΑ, διαφορετική της υφιστάμενης";
inline constexpr const char* kUpdateFailed = "Πρόβλημα κατά τηντροποποίηση των επιλεγμένων εγγραφών.";
inline constexpr const char* kDone = "Η διαδικασία ολοκληρώθηκε επιτυχώς";

}  // namespace qor::items::message
