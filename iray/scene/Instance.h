#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ptv::IRay {

class Camera;
class Context;
class Light;
class MaterialInstanceProxy;
class TransactionGuard;
class TriangleMesh;

/// An "Instance" element of the renderer database: places one scene item
/// (a triangle mesh, a camera or a light, or any element by name) with a
/// world-to-object matrix, binds a material to it, and carries the
/// visibility, enable and approximation settings. Setting a transform
/// writes its inverse; a singular transform is refused.
class Instance
{
public:
    using SPtr = std::shared_ptr<Instance>;

    /// Creates a new instance in the caller's transaction (whose abort flag
    /// a failure sets), placing the item of that name (none when empty)
    /// with the object-to-world matrix (none when null).
    Instance(TransactionGuard& guard, Context* context, const std::string& name, const std::string& itemName,
             const float* matrix);
    /// The same placing a triangle mesh (none when empty), kept when its
    /// element could be attached.
    Instance(TransactionGuard& guard, Context* context, const std::string& name,
             const std::shared_ptr<TriangleMesh>& mesh, const float* matrix);
    /// Opens the instance of that name with its item (mesh, camera or
    /// light) and material, or makes an empty one.
    Instance(Context* context, const std::string& name);
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance();

    /// `count` instances of the item in one transaction, named from the
    /// prefix and the index; matrix i is the 16 floats at 16·i. Empty when
    /// the batch failed: no instance of it is kept.
    static std::vector<SPtr> createInstances(Context* context, const std::string& itemName, const float* matrices,
                                             std::size_t count, const std::string& prefix);
    static std::vector<SPtr> createInstances(Context* context, const std::shared_ptr<TriangleMesh>& mesh,
                                             const float* matrices, std::size_t count, const std::string& prefix);

    const std::string& getName() const;
    /// Whether this object stored its element (and removes it at the end).
    bool ownsElement() const;
    bool exists() const;

    /// The attached item's name, empty for none.
    std::string getItemName() const;
    /// Attaches the element of that name in place of the current item.
    bool setItem(const std::string& itemName);
    /// The item setters attach the item in place of the current one; false
    /// (no item kept) when it cannot be attached.
    bool setCamera(const std::shared_ptr<Camera>& camera);
    bool setTriangleMesh(const std::shared_ptr<TriangleMesh>& mesh);
    bool setLight(const std::shared_ptr<Light>& light);
    std::shared_ptr<Camera> getCamera() const;
    std::shared_ptr<TriangleMesh> getTriangleMesh() const;
    std::shared_ptr<Light> getLight() const;
    bool detach();

    /// Binds the proxy's material instance through the "material"
    /// reference, rewritten whenever the proxy is re-pointed; an empty
    /// proxy (or one of no instance) removes the reference.
    bool setMaterial(const std::shared_ptr<MaterialInstanceProxy>& material);
    std::shared_ptr<MaterialInstanceProxy> getMaterial() const;

    bool setVisible(bool visible);
    bool setEnabled(bool enabled);
    /// Kinds 0 and 4 remove "approx"; 1, 2, 3 write methods 0, 1, 3; any
    /// other kind is refused.
    bool setApproximation(std::int32_t kind, float constU, float constV);
    /// Change one of the three, keeping the two others.
    bool setApproximationKind(std::int32_t kind);
    bool setApproximationConstU(float constU);
    bool setApproximationConstV(float constV);
    std::int32_t getApproximationKind() const;
    float getApproximationConstU() const;
    float getApproximationConstV() const;

    /// Object-to-world forms, written inverted; false for a singular one.
    bool setMatrix(const float* matrix);
    bool setTransform(const float* affine);
    bool setTranslation(float x, float y, float z);
    bool setRotation(float x, float y, float z);
    /// A viewing matrix, written as it is.
    bool setLookAt(const std::array<float, 3>& position, const std::array<float, 3>& target,
                   const std::array<float, 3>& up);
    /// The element's (world-to-object) matrix.
    bool getMatrix(std::array<double, 16>& matrix) const;

    class Data;

private:
    static std::vector<SPtr> createBatch(
        Context* context, const float* matrices, std::size_t count, const std::string& prefix,
        const std::function<SPtr(TransactionGuard&, const std::string&, const float*)>& make);

    Data* m_data;
};

} // namespace Ptv::IRay
