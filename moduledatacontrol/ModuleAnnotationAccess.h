#pragma once

#include <string>
#include <string_view>

#include <QString>

#include "data/DataPointerBox.h"
#include "mdldata/content/MDLAnnotation.h"
#include "module/Value.h"
#include "moduledatacontrol/ValueRange.h"

namespace Zel::MDLData::Content {
class MDLOperandValue;
}

namespace Zel::ModuleDataControl {

/// Direct reading and writing of the few annotations the graph, node and
/// range controllers need: descriptive texts ("display_name",
/// "description") and the hard and soft ranges of a graph input. The
/// annotations are found by their stored name through the key table of the
/// MDL layer; a range is stored with the two arguments "min" and "max".
namespace ModuleAnnotationAccess {

using AnnotationListBox = Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLAnnotationList>;

/// The first annotation of the list stored under the key (any overload of
/// a range key); null when none or without list.
Zel::MDLData::Content::MDLAnnotation* findByKey(const Zel::MDLData::Content::MDLAnnotationList* list,
                                                std::string_view key);
/// The first argument of the annotation when it is a value operand.
Zel::MDLData::Content::MDLOperandValue* firstValueOperand(const Zel::MDLData::Content::MDLAnnotation* annotation);
/// The text of a string annotation; empty when it is absent or holds no
/// string.
QString readText(const Zel::MDLData::Content::MDLAnnotationList* list, std::string_view key);
/// Stores the text in the key's annotation as one undo group "Edit Module
/// annotation": the value of an existing annotation is changed, a missing
/// one is created ("Create new anno"), and an empty text removes the
/// annotation ("Remove Module annotation"). Nothing when the text is the
/// stored one.
void writeText(const AnnotationListBox& list, std::string_view key, const std::string& text);

/// The range annotation (soft or hard) of the list; null when absent.
Zel::MDLData::Content::MDLAnnotation* findRange(const Zel::MDLData::Content::MDLAnnotationList* list, bool soft);
/// Whether the range annotation is present with both bounds.
bool hasRange(const Zel::MDLData::Content::MDLAnnotationList* list, bool soft);
/// The stored bounds ("min", "max"); empty values where absent.
ValueRange readRange(const Zel::MDLData::Content::MDLAnnotationList* list, bool soft);
/// Stores both bounds into the existing range annotation, each as one
/// "Change node value" edit (joining a running modification); false when
/// the annotation or a bound is missing or a bound has no text form. Never
/// creates the annotation.
bool writeRange(const Zel::MDLData::Content::MDLAnnotationList* list, bool soft, const ValueRange& range);

} // namespace ModuleAnnotationAccess

} // namespace Zel::ModuleDataControl
