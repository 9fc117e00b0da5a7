#pragma once

namespace shell {

// Every window but the about box re-reads its texts from the language table through
// Set_Lang: when it is created and when the user picks another language.
class Lang_Window {
public:
    virtual ~Lang_Window() = default;
    virtual void Set_Lang() = 0;
};

} // namespace shell
