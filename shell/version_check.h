#pragma once

#include <functional>

namespace shell {

// Asks the maker's web service whether a newer version of this software exists.
// The answer comes later, on the GUI thread: `done(true)` when a newer version is
// offered, `done(false)` for no, no answer, or any network failure.
class Version_Checker {
public:
    virtual ~Version_Checker() = default;
    virtual void Check_Version(std::function<void(bool newer)> done) = 0;
};

} // namespace shell
