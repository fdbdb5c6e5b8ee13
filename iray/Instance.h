#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Ptv::IRay {

class Camera;
class Context;
class TransactionGuard;

/// An "Instance" element of the renderer database: places one scene item
/// (a camera here, or any element by name) with a world-to-object matrix,
/// and carries the visibility, enable and approximation settings. Setting
/// a transform writes its inverse; a singular transform is refused.
class Instance
{
public:
    using SPtr = std::shared_ptr<Instance>;

    /// Creates a new instance in the caller's transaction (whose abort flag
    /// a failure sets), placing the item of that name (none when empty)
    /// with the object-to-world matrix (none when null).
    Instance(TransactionGuard& guard, Context* context, const std::string& name, const std::string& itemName,
             const float* matrix);
    /// Opens the instance of that name, or makes an empty one.
    Instance(Context* context, const std::string& name);
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance();

    /// `count` instances of the item in one transaction, named from the
    /// prefix and the index; matrix i is the 16 floats at 16·i. Empty when
    /// the batch failed: no instance of it is kept.
    static std::vector<SPtr> createInstances(Context* context, const std::string& itemName, const float* matrices,
                                             std::size_t count, const std::string& prefix);

    const std::string& getName() const;
    /// Whether this object stored its element (and removes it at the end).
    bool ownsElement() const;
    bool exists() const;

    /// The attached item's name, empty for none.
    std::string getItemName() const;
    /// Attaches the element of that name in place of the current item.
    bool setItem(const std::string& itemName);
    bool setCamera(const std::shared_ptr<Camera>& camera);
    std::shared_ptr<Camera> getCamera() const;
    bool detach();

    bool setVisible(bool visible);
    bool setEnabled(bool enabled);
    /// Kinds 0 and 4 remove "approx"; 1, 2, 3 write methods 0, 1, 3; any
    /// other kind is refused.
    bool setApproximation(std::int32_t kind, float constU, float constV);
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
    Data* m_data;
};

} // namespace Ptv::IRay
