#pragma once

#include <memory>

namespace Ptv::Core {

class LifeGuard;

/// A member of an object that is not a Qt object, through which code that
/// calls out (emits a signal, runs a callback) can tell afterwards whether
/// the call destroyed the object: take a `LifeGuard` of the mark before the
/// call, test it after. A copy of an object is another object, so a copied
/// or assigned mark is a fresh one and keeps its own life.
class LifeMark
{
public:
    LifeMark() : m_token(std::make_shared<char>()) {}
    LifeMark(const LifeMark&) : LifeMark() {}
    LifeMark& operator=(const LifeMark&) { return *this; }
    ~LifeMark() = default;

private:
    friend class LifeGuard;
    std::shared_ptr<char> m_token;
};

} // namespace Ptv::Core
