#pragma once

#include <cstdint>
#include <initializer_list>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace test_support {

// Runs the calling thread without the given capabilities in its effective set, as a user
// without them runs, for the life of the object; threads it starts meanwhile inherit that.
// The permitted set keeps them, so the destructor gives them back. For a user who has none
// of them it changes nothing.
class Without_Capabilities {
public:
    explicit Without_Capabilities(std::initializer_list<int> capabilities) {
        saved_ok_ = get(saved_);
        if (!saved_ok_)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        for (const int capability : capabilities)
            lowered[capability / 32].effective &= ~(std::uint32_t{1} << (capability % 32));
        set(lowered);
    }
    ~Without_Capabilities() {
        if (saved_ok_)
            set(saved_);
    }
    Without_Capabilities(const Without_Capabilities&) = delete;
    Without_Capabilities& operator=(const Without_Capabilities&) = delete;

private:
    static bool get(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data) == 0;
    }
    static bool set(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    __user_cap_data_struct saved_[2] = {};
    bool saved_ok_ = false;
};

} // namespace test_support
