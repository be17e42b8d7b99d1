/*
 * Reads the arguments once from left to right and throws at the first one it cannot use; when an
 * option is repeated, the later value wins.
 */
#include "demo_options.h"

#include <stdexcept>

namespace qor::demo {

DemoOptions ParseDemoOptions(const std::vector<std::wstring>& args) {
    DemoOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::wstring& option = args[i];
        // Moves the loop's own index, so in "--level 3" the 3 is consumed and not taken for an
        // option.
        const auto value = [&]() -> const std::wstring& {
            if (i + 1 >= args.size()) throw std::invalid_argument("an option lacks its value");
            return args[++i];
        };
        if (option == L"--config") options.configPath = value();
        else if (option == L"--not-admin") options.administrator = false;
        else if (option == L"--level") options.sessionLevel = std::stoi(value());
        else if (option == L"--walkthrough") {
            options.walkthrough = true;
            options.walkthroughShots = value();
        } else if (option == L"--companion") options.companion = value();
        else throw std::invalid_argument("unknown option");
    }
    return options;
}

}  // namespace qor::demo
