// Whether each face of the companion's JSON reader takes a whole text: the
// tree, and the pull reader passing over its one value. The unit table and
// the fuzz target ask both the same question.
#pragma once

#include <stdexcept>
#include <string>

#include "json/json_pull.h"
#include "json/json_value.h"

namespace qor::testing {

inline bool TreeTakes(const std::string& text) {
    try {
        qorvat::ParseJson(text);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

inline bool PullTakes(const std::string& text) {
    try {
        qorvat::JsonPull in(text);
        in.Skip();
        in.End();
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

}  // namespace qor::testing
