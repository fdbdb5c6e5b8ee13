#pragma once

namespace Ptv::Core {

/// Base of process-wide objects built on first use.
///
/// Per type T there is one created flag and one instance pointer. The first
/// request creates the instance (the flag is set before construction starts,
/// without a lock: these objects are first asked for on the main thread).
/// `destroy` deletes the instance; the flag stays set, so every later request
/// answers null.
template <typename T>
class Singleton
{
public:
    virtual ~Singleton() = default;

    /// Action 0 creates on first request and returns the instance; action 1
    /// destroys it and returns null; any other action returns the instance
    /// without creating it.
    static T* access(int action = 0)
    {
        switch (action) {
        case 0:
            if (!created()) {
                created() = true;
                pointer() = new T();
            }
            return pointer();
        case 1:
            if (created() && pointer()) {
                T* doomed = pointer();
                pointer() = nullptr;
                delete doomed;
            }
            return nullptr;
        default:
            return pointer();
        }
    }

    static T* instance() { return access(0); }
    static void destroy() { access(1); }

    /// Whether the first request has happened (also true after destroy).
    static bool isCreated() { return created(); }

protected:
    Singleton() = default;

private:
    static bool& created()
    {
        static bool flag = false;
        return flag;
    }
    static T*& pointer()
    {
        static T* object = nullptr;
        return object;
    }
};

} // namespace Ptv::Core
