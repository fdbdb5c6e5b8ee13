#pragma once

#include <string>
#include <vector>

namespace Ptv::Usd {

class SdfLayer;

/// The editable list of a layer's sublayer identifiers, strongest first.
class SdfSubLayerProxy
{
public:
    explicit SdfSubLayerProxy(SdfLayer* layer);

    size_t size() const;
    bool empty() const { return size() == 0; }
    std::string operator[](size_t index) const;
    std::vector<std::string> GetList() const;
    operator std::vector<std::string>() const { return GetList(); }
    /// Iteration walks the list as it was when first walked since the proxy
    /// was made or last edited through it (an edit copies nothing).
    std::vector<std::string>::const_iterator begin() const { return snapshot().begin(); }
    std::vector<std::string>::const_iterator end() const { return snapshot().end(); }
    void push_back(const std::string& identifier);
    void Insert(int index, const std::string& identifier);
    /// Removes the first entry of that identifier.
    void Remove(const std::string& identifier);
    void Erase(size_t index);
    void clear();
    /// Position of the first entry of the identifier, or -1.
    int Find(const std::string& identifier) const;
    /// How many entries name the identifier.
    size_t Count(const std::string& identifier) const;

private:
    /// The list copied when first walked since the last edit.
    const std::vector<std::string>& snapshot() const;
    void refresh();

    SdfLayer* m_layer;
    mutable std::vector<std::string> m_snapshot;
    mutable bool m_taken = false;
};

} // namespace Ptv::Usd
