#pragma once

// Scene import and export of the renderer SDK stand-in, in a text format of
// its own (written to files named ".mi" by the program; the stand-in does
// not look at the suffix):
//
//   rsdk-scene 1
//   scene <root group> <options> <camera instance>      (quoted names; "" for none)
//   element <name> <type name>
//     attr <name> <type name> <value>                   (one line per attribute)
//     ...                                               (lines of the kind, below)
//   end
//
// Names and texts are written in double quotes with \" \\ and \n escaped.
// Values: numbers in decimal, in the classic form whatever the process
// locale ("." as decimal point, no digit groups); texts, references and
// enumeration names quoted; vectors and colours as their floats; a
// structure as "{" with its members in order and "}"; an array as "["
// count elements "]". Lines of the kinds: a camera "camera" with its
// projection, resolution, window and backplate colour; an instance
// "item <name>" and "matrix" with 16 numbers; a group one "member <name>"
// per member; a triangle mesh
// "displacement", "points" and "triangles" with their count and numbers,
// and one "vector <name> <dimension> <count>" with its floats per attribute
// vector; a light "type". Options carry attributes only. Other kinds are
// neither written nor read.
//
// URIs are "file:" followed by the path with '%', '#' and '?' written as
// "%25", "%23" and "%3F"; any "%XX" is decoded when reading.

#include "platform/rsdk/Data.h"
#include "platform/rsdk/Database.h"
#include "platform/rsdk/Logging.h"

#include <cstddef>

namespace rsdk {

class IMap;
class IDynamic_array;

/// The messages and error number of an import.
class IImport_result : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::ImportResult;

    /// 0 imported; 4 the file cannot be read; 6 a line the format does not
    /// allow (nothing is stored then).
    virtual std::uint32_t get_error_number() const = 0;
    virtual std::size_t get_messages_length() const = 0;
    virtual const char* get_message(std::size_t index) const = 0;
    /// The names of the file's scene line; null when not given.
    virtual const char* get_rootgroup() const = 0;
    virtual const char* get_options() const = 0;
    virtual const char* get_camera_inst() const = 0;
    /// The elements stored, in file order, when the importer option
    /// "list_elements" (Boolean) was true; empty otherwise.
    virtual std::size_t get_elements_length() const = 0;
    virtual const char* get_element(std::size_t index) const = 0;
};

/// The import API component.
class IImport_api : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::ImportApi;

    /// The "file:" URI of a path (a new reference), null for null.
    virtual const IString* convert_filename_to_uri(const char* filename) const = 0;
    /// Reads the file of a "file:" URI (or a plain path) and stores its
    /// elements in the transaction's scope (a new reference; never null
    /// for an open transaction).
    virtual const IImport_result* import_elements(ITransaction* transaction, const char* uri,
                                                  const IMap* options, const IInterface* state) const = 0;
};

class IExport_result : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::ExportResult;

    /// 0 written; 4 the file cannot be written; 5 no group of the root
    /// group's name.
    virtual std::uint32_t get_error_number() const = 0;
    virtual std::size_t get_messages_length() const = 0;
    virtual const char* get_message(std::size_t index) const = 0;
    /// The severity of a message (error for the stand-in's own failures).
    virtual Message_severity get_message_severity(std::size_t index) const = 0;
};

/// The export API component.
class IExport_api : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::ExportApi;

    /// The "file:" URI of a path (a new reference), null for null or an
    /// empty path.
    virtual const IString* convert_filename_to_uri(const char* filename) const = 0;
    /// Writes named elements to the file of a URI (a new reference; null for
    /// a null transaction or URI). `elements` holds `IString`s; the
    /// exporter option "recurse" (Boolean) is read and changes nothing for
    /// modules. A module is written as its MDL source text, one module per
    /// file, with the files of its relative resource paths (every texture
    /// shape, light profiles, BSDF measurements; blanks, line breaks and
    /// comments allowed inside the constructor call) copied to the same
    /// paths beside the written file, the module written last; a failed
    /// export removes what it made. Error numbers: 4 the file cannot be
    /// written, 5 no element of a name, 6 an element that is not a module
    /// with source text, or more than one module, 7 no element name.
    virtual const IExport_result* export_elements(ITransaction* transaction, const char* uri,
                                                  const IDynamic_array* elements,
                                                  const IMap* exporterOptions) const = 0;
    /// Writes the root group with every element it reaches (members,
    /// instance items), the options and the camera instance with its camera
    /// (a new reference; null for a null transaction or URI).
    virtual const IExport_result* export_scene(ITransaction* transaction, const char* uri, const char* rootgroup,
                                               const char* cameraInstance, const char* options,
                                               const IMap* exporterOptions) const = 0;
};

} // namespace rsdk
