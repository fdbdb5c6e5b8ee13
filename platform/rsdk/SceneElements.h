#pragma once

// Scene elements of the renderer SDK stand-in beyond textures and images:
// options, cameras, instances, groups, scenes, triangle meshes and lights.
// All of them carry attributes (see `IScene_element`); what is particular
// to each kind is here.

#include "platform/rsdk/Database.h"

#include <cstddef>

namespace rsdk {

class IRender_context;

/// The render settings of a scene ("Options"): attributes only.
class IOptions : public IScene_element
{
public:
    using Base = IScene_element;
    static constexpr Iid IID = Iid::Options;
};

/// A camera ("Camera"). A new camera is perspective with focal length 1.0,
/// aperture 1.0, aspect 1.0, clips 0.1 and 1000.0, resolution 0 × 0, window
/// (0, 0, 0, 0), offset 0.0 and no backplate colour (-1 in every
/// component).
class ICamera : public IScene_element
{
public:
    using Base = IScene_element;
    static constexpr Iid IID = Iid::Camera;

    virtual bool get_orthographic() const = 0;
    virtual void set_orthographic(bool orthographic) = 0;
    virtual double get_focal() const = 0;
    virtual void set_focal(double focal) = 0;
    virtual double get_aperture() const = 0;
    virtual void set_aperture(double aperture) = 0;
    virtual double get_aspect() const = 0;
    virtual void set_aspect(double aspect) = 0;
    /// The horizontal lens shift.
    virtual double get_offset_x() const = 0;
    virtual void set_offset_x(double offset) = 0;
    virtual double get_clip_min() const = 0;
    virtual void set_clip_min(double distance) = 0;
    virtual double get_clip_max() const = 0;
    virtual void set_clip_max(double distance) = 0;
    virtual std::uint32_t get_resolution_x() const = 0;
    virtual void set_resolution_x(std::uint32_t x) = 0;
    virtual std::uint32_t get_resolution_y() const = 0;
    virtual void set_resolution_y(std::uint32_t y) = 0;
    virtual void get_window(std::int32_t& xLow, std::int32_t& yLow, std::int32_t& xHigh,
                            std::int32_t& yHigh) const = 0;
    virtual void set_window(std::int32_t xLow, std::int32_t yLow, std::int32_t xHigh, std::int32_t yHigh) = 0;
    virtual void get_backplate_color(float* rgba) const = 0;
    virtual void set_backplate_color(const float* rgba) = 0;
};

/// An instance ("Instance"): places one element (mesh, camera or light)
/// with a world-to-object matrix (row-major, identity when new).
class IInstance : public IScene_element
{
public:
    using Base = IScene_element;
    static constexpr Iid IID = Iid::Instance;

    /// 0 attached in place of the item before; -1 null name; -2 no element
    /// of that name is visible; -3 the element lives in a more private
    /// scope than the instance.
    virtual std::int32_t attach(const char* name) = 0;
    virtual void detach() = 0;
    /// Name of the attached element, null for none.
    virtual const char* get_item() const = 0;
    virtual void set_matrix(const double* matrix) = 0;
    virtual void get_matrix(double* matrix) const = 0;
};

/// A group ("Group"): an ordered list of element names (a name may be a
/// member more than once).
class IGroup : public IScene_element
{
public:
    using Base = IScene_element;
    static constexpr Iid IID = Iid::Group;

    /// 0 appended; -1 null name; -2 no element of that name is visible; -3
    /// the element lives in a more private scope than the group.
    virtual std::int32_t attach(const char* name) = 0;
    /// Removes the first member of that name: 0; -1 null name; -2 not a
    /// member.
    virtual std::int32_t detach(const char* name) = 0;
    virtual std::size_t get_length() const = 0;
    /// Name of the i-th member, null past the end.
    virtual const char* get_element(std::size_t index) const = 0;
};

/// A scene ("Scene"): root group, options and camera instance by name.
class IScene : public IScene_element
{
public:
    using Base = IScene_element;
    static constexpr Iid IID = Iid::Scene;

    /// 0 set; -1 null name.
    virtual std::int32_t set_rootgroup(const char* name) = 0;
    virtual const char* get_rootgroup() const = 0;
    /// 0 set; -1 null name.
    virtual std::int32_t set_options(const char* name) = 0;
    virtual const char* get_options() const = 0;
    /// 0 set; -1 null name; -2 no element of that name is visible; -3 it
    /// lives in a more private scope than the scene; -4 it is not an
    /// instance.
    virtual std::int32_t set_camera_instance(const char* name) = 0;
    virtual const char* get_camera_instance() const = 0;
    /// A render context of the render mode ("irt", "iray", ... the seven
    /// names) for the scene as stored (a new reference), null with the code
    /// in `errors`: -1 null transaction or mode; -2 the scene is not
    /// stored; -3 an unknown render mode; -4 the root group, the options or
    /// the camera instance names no element of its kind; -5 only when
    /// scripted ("IScene::create_render_context").
    virtual IRender_context* create_render_context(ITransaction* transaction, const char* renderMode,
                                                   std::int32_t* errors) = 0;
};

/// Per-point data of a mesh connectivity. Attribute names: 1 normals (one
/// Float32<3> per point), 3 derivatives (two Float32<3> per point), 6 + k
/// texture coordinates of space k (k below 8; `dimension` floats per
/// point).
class IAttribute_vector : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::AttributeVector;

    /// False once attached (the connectivity took its data).
    virtual bool is_valid() const = 0;
    virtual std::int32_t get_name() const = 0;
    virtual std::uint32_t get_dimension() const = 0;
    /// Makes room for `count` elements: indices below `count` can be set.
    virtual void reserve(std::size_t count) = 0;
    virtual std::size_t get_size() const = 0;
    /// Codes of the three setters: 0 set; -1 invalid vector; -2 index out of
    /// bounds; -3 null values; -4 `n` is not the vector's array size (2 for
    /// derivatives, 1 for normals, the dimension for texture coordinates);
    /// -5 the vector's elements are not of that type.
    virtual std::int32_t set_vector3(std::size_t index, const float* xyz) = 0;
    virtual std::int32_t set_vector3_array(std::size_t index, const float* xyz, std::size_t n) = 0;
    virtual std::int32_t set_float_array(std::size_t index, const float* values, std::size_t n) = 0;
    /// Copies the floats of element `index` (3 per vector); false past the
    /// end.
    virtual bool get_values(std::size_t index, float* values) const = 0;
};

/// The per-point attribute vectors of a mesh, edited apart from the mesh
/// and attached to it as a whole.
class IMesh_connectivity : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::MeshConnectivity;

    /// A new empty vector (a new reference); null for an unknown name or a
    /// dimension other than 1 (normals, derivatives) or 1 to 4 (texture
    /// coordinates).
    virtual IAttribute_vector* create_attribute_vector(std::int32_t name, std::uint32_t dimension) = 0;
    /// 0 attached (the vector becomes invalid); -1 null; -2 a vector of
    /// another connectivity; -3 a vector of that name is attached already
    /// (here or to the mesh); -4 the connectivity is attached already; -5
    /// the vector has fewer elements than the mesh has points.
    virtual std::int32_t attach_attribute_vector(IAttribute_vector* vector) = 0;
    /// The attached vector of that name (a new reference), null for none.
    virtual const IAttribute_vector* access_attribute_vector(std::int32_t name) const = 0;
};

/// A triangle mesh ("Triangle_mesh"): points, triangles and the attribute
/// vectors of its connectivity.
class ITriangle_mesh : public IScene_element
{
public:
    using Base = IScene_element;
    static constexpr Iid IID = Iid::TriangleMesh;

    virtual void reserve_points(std::size_t count) = 0;
    virtual void append_point(const float* xyz) = 0;
    virtual std::size_t get_points_size() const = 0;
    virtual bool get_point(std::size_t index, float* xyz) const = 0;
    /// Drops every point (the triangles and vectors stay as they are).
    virtual void clear_points() = 0;
    virtual void reserve_triangles(std::size_t count) = 0;
    virtual void append_triangle(const std::uint32_t* indices) = 0;
    virtual std::size_t get_triangles_size() const = 0;
    virtual bool get_triangle(std::size_t index, std::uint32_t* indices) const = 0;
    /// Drops every triangle.
    virtual void clear_triangles() = 0;
    /// The largest displacement of the mesh's surface (0.0 when new).
    virtual float get_displacement_bound() const = 0;
    virtual void set_displacement_bound(float bound) = 0;
    /// A working copy of the mesh's attribute vectors (a new reference),
    /// null on a read view.
    virtual IMesh_connectivity* edit_mesh_connectivity() = 0;
    /// The attached vectors (a new reference).
    virtual const IMesh_connectivity* access_mesh_connectivity() const = 0;
    /// 0 the working copy replaces the mesh's vectors; -1 null; -2 a copy of
    /// another mesh; -3 this copy was attached before; -4 a triangle names a
    /// point the mesh lacks; -5 not a connectivity of the stand-in.
    virtual std::int32_t attach_mesh_connectivity(IMesh_connectivity* connectivity) = 0;
};

/// A light ("Light"): attributes, and its kind (0 when new).
class ILight : public IScene_element
{
public:
    using Base = IScene_element;
    static constexpr Iid IID = Iid::Light;

    virtual std::int32_t get_type() const = 0;
    virtual void set_type(std::int32_t type) = 0;
};

} // namespace rsdk
