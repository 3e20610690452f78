// The registry of isolated work (platform/isolated.h), shared by the
// desktop's reader processes (isolated.cpp) and the browser's in-program
// form (isolated_web.cpp).
#include <string>
#include <utility>
#include <vector>

#include "platform/isolated.h"

namespace Platform {

namespace {

std::vector<std::pair<std::string, IsolatedWork>>& Registry() {
    static std::vector<std::pair<std::string, IsolatedWork>> works;
    return works;
}

}  // namespace

IsolatedWorkName::IsolatedWorkName(const char* name, IsolatedWork work) { Registry().emplace_back(name, work); }

IsolatedWork FindIsolatedWork(const std::string& name) {
    for (const auto& [n, work] : Registry())
        if (n == name) return work;
    return nullptr;
}

}  // namespace Platform
