#pragma once

// Base of every interface of the renderer SDK stand-in: reference counting,
// interface queries by id, and the counted handle that holds one reference.
// The stand-in is an in-memory renderer database with MDL type, value and
// expression factories, built as the loadable library the renderer runtime
// looks for (see platform/rsdk/README.md).

#include <cstdint>
#include <type_traits>
#include <utility>

namespace rsdk {

/// Interface ids of the stand-in. Ids are only compared, never stored.
enum class Iid : std::uint32_t {
    Interface = 0,
    // Library and instance.
    Neuray,
    Version,
    Control,
    // Components.
    LoggingConfiguration,
    PluginConfiguration,
    MdlConfiguration,
    RenderingConfiguration,
    GpuDescription,
    Database,
    Factory,
    MdlFactory,
    MdlEvaluatorApi,
    MdleApi,
    MdlImpexpApi,
    ImageApi,
    ImportApi,
    ExportApi,
    BridgeClient,
    ClientSessionFactory,
    ClusterManager,
    ProxyConfiguration,
    // Callbacks the program implements.
    Logger,
    Canvas,
    CanvasBase,
    Tile,
    RenderTargetBase,
    RenderTarget,
    ProgressCallback,
    ReadyCallback,
    ClusterNotificationCallback,
    ClientSessionStateCallback,
    ClientMeasureBandwidthCallback,
    // Database.
    Scope,
    Transaction,
    SceneElement,
    Image,
    Lightprofile,
    BsdfMeasurement,
    Options,
    Camera,
    Instance,
    Group,
    Scene,
    TriangleMesh,
    MeshConnectivity,
    AttributeVector,
    Light,
    RenderContext,
    CanvasParameters,
    ImportResult,
    ExportResult,
    ClientSession,
    ClusterConnection,
    SoftwarePackage,
    NodeList,
    NodeListItem,
    Cluster,
    ClusterNode,
    FunctionDefinition,
    FunctionCall,
    MaterialDefinition,
    MaterialInstance,
    Module,
    CompiledMaterial,
    Texture,
    // MDL factories.
    TypeFactory,
    ValueFactory,
    ExpressionFactory,
    ExecutionContext,
    Message,
    // Types.
    Type,
    TypeAlias,
    TypeAtomic,
    TypeBool,
    TypeInt,
    TypeEnum,
    TypeFloat,
    TypeDouble,
    TypeString,
    TypeCompound,
    TypeVector,
    TypeMatrix,
    TypeColor,
    TypeArray,
    TypeStruct,
    TypeReference,
    TypeResource,
    TypeTexture,
    TypeLightProfile,
    TypeBsdfMeasurement,
    TypeDf,
    TypeBsdf,
    TypeHairBsdf,
    TypeEdf,
    TypeVdf,
    TypeList,
    // Values.
    Value,
    ValueAtomic,
    ValueBool,
    ValueInt,
    ValueEnum,
    ValueFloat,
    ValueDouble,
    ValueString,
    ValueCompound,
    ValueVector,
    ValueMatrix,
    ValueColor,
    ValueArray,
    ValueStruct,
    ValueInvalidDf,
    ValueResource,
    ValueTexture,
    ValueLightProfile,
    ValueBsdfMeasurement,
    // Expressions.
    Expression,
    ExpressionConstant,
    ExpressionCall,
    ExpressionParameter,
    ExpressionDirectCall,
    ExpressionTemporary,
    ExpressionList,
    Annotation,
    AnnotationBlock,
    AnnotationList,
    // Typed data of the general factory.
    Data,
    DataSimple,
    Number,
    Ref,
    Enum,
    Float32_2,
    Float32_3,
    Float32_4,
    Color,
    Color3,
    Structure,
    DynamicArray,
    Map,
    Boolean,
    Sint32,
    Uint32,
    Float32,
    Float64,
    String,
    Array,
};

/// Root of every interface. Each derived interface names its parent as
/// `Base` and its id as `IID`, so that implementations answer queries for
/// every interface of their chain.
class IInterface
{
public:
    static constexpr Iid IID = Iid::Interface;

    /// Adds a reference; answers the new count.
    virtual std::uint32_t retain() const = 0;
    /// Drops a reference, deleting the object at zero; answers the new count.
    virtual std::uint32_t release() const = 0;
    /// The object seen as the interface of that id, with a new reference,
    /// or null when it does not implement it.
    virtual const IInterface* get_interface(Iid id) const = 0;
    virtual IInterface* get_interface(Iid id) = 0;
    /// Id of the object's most derived interface.
    virtual Iid get_iid() const = 0;

protected:
    virtual ~IInterface() = default;
};

/// Holds one reference of an interface. Constructing from a pointer adopts
/// the reference the pointer came with (what every operation that answers
/// an interface hands out); `Handle::retained` takes a new one.
template<class T>
class Handle
{
public:
    Handle() = default;
    explicit Handle(T* pointer) : m_pointer(pointer) {}
    Handle(const Handle& other) : m_pointer(other.m_pointer)
    {
        if (m_pointer)
            m_pointer->retain();
    }
    Handle(Handle&& other) noexcept : m_pointer(std::exchange(other.m_pointer, nullptr)) {}
    template<class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : m_pointer(other.get())
    {
        if (m_pointer)
            m_pointer->retain();
    }
    template<class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(Handle<U>&& other) noexcept : m_pointer(other.detach())
    {
    }
    ~Handle()
    {
        if (m_pointer)
            m_pointer->release();
    }
    Handle& operator=(Handle other) noexcept
    {
        std::swap(m_pointer, other.m_pointer);
        return *this;
    }

    /// A handle taking a new reference of the pointer.
    static Handle retained(T* pointer)
    {
        if (pointer)
            pointer->retain();
        return Handle(pointer);
    }

    T* get() const { return m_pointer; }
    T* operator->() const { return m_pointer; }
    T& operator*() const { return *m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }
    bool isValid() const { return m_pointer != nullptr; }

    /// Drops the reference held and adopts the given one.
    void reset(T* pointer = nullptr)
    {
        Handle(pointer).swap(*this);
    }
    /// Gives up the reference without dropping it.
    T* detach() { return std::exchange(m_pointer, nullptr); }
    void swap(Handle& other) noexcept { std::swap(m_pointer, other.m_pointer); }

    /// The object seen as another interface (a new reference), or an empty
    /// handle.
    template<class U>
    Handle<U> as() const
    {
        if (!m_pointer)
            return {};
        return Handle<U>(static_cast<U*>(m_pointer->get_interface(std::remove_const_t<U>::IID)));
    }

private:
    T* m_pointer = nullptr;
};

/// The interface of an object (a new reference) or an empty handle; for
/// pointers held elsewhere.
template<class U, class T>
Handle<U> queryInterface(T* pointer)
{
    if (!pointer)
        return {};
    return Handle<U>(static_cast<U*>(pointer->get_interface(std::remove_const_t<U>::IID)));
}

} // namespace rsdk
