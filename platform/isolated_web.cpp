// The browser's form of platform/isolated.h. A page starts no processes, so
// the work runs in the program itself. What it reads there is the show's own
// embedded data (a page takes no --data folder), and a library's failure on
// it still comes back as an error: the libraries are built to throw, not to
// end the program, and running out of memory is caught like any other.
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "platform/isolated.h"

namespace Platform {

namespace {

bool s_cancelled = false;

}  // namespace

void CancelIsolatedWork() { s_cancelled = true; }
void ResumeIsolatedWork() { s_cancelled = false; }
bool IsolatedWorkCancelled() { return s_cancelled; }

void RunIsolatedWorkIfAsked(int, char**) {}

bool RunIsolated(const char* name, const uint8_t* input, size_t size, const IsolatedLimits& limits,
                 std::vector<uint8_t>* out, std::string* error) {
    out->clear();
    const IsolatedWork work = FindIsolatedWork(name);
    if (!work) {
        *error = std::string("this program has no work called '") + name + "'";
        return false;
    }
    if (s_cancelled) {
        *error = "cancelled";
        return false;
    }
    std::vector<uint8_t> result;
    bool ok = false;
    try {
        ok = work(input, size, &result);
    } catch (const std::bad_alloc&) {
        *error = "out of memory";
        return false;
    } catch (const std::exception& e) {
        *error = e.what();
        return false;
    }
    if (!ok) {
        *error = std::string(result.begin(), result.end());
        return false;
    }
    if (result.size() > limits.maxBytes) {
        *error = "the answer is larger than " + std::to_string(limits.maxBytes) + " bytes";
        return false;
    }
    *out = std::move(result);
    return true;
}

}  // namespace Platform
