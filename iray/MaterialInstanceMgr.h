#pragma once

#include "iray/Data.h"

#include <memory>
#include <string>
#include <vector>

namespace Ptv::IRay {

class Context;
class Definition;
class DefinitionInstance;
class MaterialInstance;
class MaterialInstanceProxy;

/// The context's registry of material instances under caller-chosen keys,
/// each held by a proxy: asking again under a key gives the same proxy,
/// re-pointed to a new instance when the definition changed. Proxies are
/// held weakly; a key's entry goes with its proxy.
class MaterialInstanceMgr
{
public:
    explicit MaterialInstanceMgr(Context* const& context);
    MaterialInstanceMgr(const MaterialInstanceMgr&) = delete;
    MaterialInstanceMgr& operator=(const MaterialInstanceMgr&) = delete;
    virtual ~MaterialInstanceMgr();

    Context* getContext() const;

    /// The live proxy of the key, empty when none.
    std::shared_ptr<MaterialInstanceProxy> getMaterialInstanceProxy(const std::string& key) const;
    /// The key's proxy over an instance of the definition: kept as it is
    /// for the same definition, re-pointed to a new instance otherwise (to
    /// none without a definition). Empty when the new instance could not
    /// be made in the database; a proxy of the key then holds no instance.
    std::shared_ptr<MaterialInstanceProxy> createMaterialInstance(const std::string& key,
                                                                  const std::shared_ptr<Definition>& definition,
                                                                  const std::vector<Ptv::IRay::Data::SPtr>& arguments = {});
    /// Registers the key's proxy over the given instance (none when empty).
    std::shared_ptr<MaterialInstanceProxy> setMaterialInstance(const std::string& key,
                                                               const std::shared_ptr<MaterialInstance>& instance);
    /// The same with the material instance of a definition instance.
    std::shared_ptr<MaterialInstanceProxy> setMaterialInstance(const std::string& key,
                                                               const std::shared_ptr<DefinitionInstance>& instance);
    /// Points the key's proxy to no instance; the key stays registered.
    void releaseMaterialInstance(const std::string& key);
    /// The key of a registered proxy, empty when it is not.
    std::string getMaterialInstanceName(const std::shared_ptr<MaterialInstanceProxy>& proxy) const;
    /// Keys whose proxies are alive, in registration order.
    std::vector<std::string> getMaterialInstanceNames() const;

    /// Keeps an object alive for as long as the manager lives, or until it
    /// is released; an empty pointer is not kept.
    void keepObject(std::shared_ptr<void> object);
    /// Lets go of every kept reference that holds this address (the
    /// address the shared pointer holds).
    void releaseKeptObject(const void* object);

    class Data;

private:
    Data* m_data;
};

} // namespace Ptv::IRay
