/*
 * Stores a prim's transform stack as a token array of op names and turns it back into ops and a
 * matrix. Writers meet in CreateXformOpOrderAttr; readers go through opOrder and then
 * GetOrderedXformOps, which looks each name up as an attribute on the prim. Nothing is cached
 * here, so each query reads the order again.
 */
#include "platform/usd/UsdGeomXformable.h"

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/VtArray.h"

#include <algorithm>

namespace Ptv::Usd {

namespace {

const TfToken& resetXformStackToken()
{
    static const TfToken token("!resetXformStack!");
    return token;
}

const std::string& invertPrefix()
{
    static const std::string prefix = "!invert!";
    return prefix;
}

} // namespace

const TfToken& UsdGeomXformable::schemaTypeName()
{
    static const TfToken name("Xformable");
    return name;
}

UsdAttribute UsdGeomXformable::CreateXformOpOrderAttr(const VtValue& defaultValue, bool writeSparsely) const
{
    // Uniform variability: op values may have time samples, the order of the stack may not.
    return createSchemaAttribute(UsdGeomTokens->xformOpOrder, SdfValueTypeNames->TokenArray, false,
                                 SdfVariabilityUniform, defaultValue, writeSparsely);
}

TfTokenVector UsdGeomXformable::opOrder() const
{
    VtArray<TfToken> order;
    // The result is not checked, so callers can't tell a failed read from an empty order.
    GetXformOpOrderAttr().Get(&order);
    return TfTokenVector(order.begin(), order.end());
}

UsdGeomXformOp UsdGeomXformable::AddXformOp(UsdGeomXformOp::Type type, UsdGeomXformOp::Precision precision,
                                            const TfToken& suffix, bool isInverseOp) const
{
    // As in USD, any valid prim takes ops (an untyped over, for instance).
    if (!m_prim.IsValid() || type == UsdGeomXformOp::TypeInvalid)
        return UsdGeomXformOp();
    const TfToken attributeName = UsdGeomXformOp::GetOpName(type, suffix, false);
    // An op and its inverse share one attribute and differ only in the order name, so
    // "xformOp:translate:pivot" and "!invert!xformOp:translate:pivot" can both be listed.
    const TfToken orderName = UsdGeomXformOp::GetOpName(type, suffix, isInverseOp);
    TfTokenVector order = opOrder();
    if (std::find(order.begin(), order.end(), orderName) != order.end())
        return UsdGeomXformOp();
    const SdfValueTypeName typeName = UsdGeomXformOp::GetValueTypeName(type, precision);
    SdfChangeBlock block;
    UsdAttribute attribute = m_prim.GetAttribute(attributeName);
    if (!attribute) {
        attribute = m_prim.CreateAttribute(attributeName, typeName, false);
    } else if (attribute.GetTypeName() != typeName) {
        return UsdGeomXformOp(); // an attribute of that name with another precision
    }
    if (!attribute)
        return UsdGeomXformOp();
    // Listed only once the attribute is known to exist with the right type, so the earlier
    // failures leave the order as it was.
    order.push_back(orderName);
    CreateXformOpOrderAttr().Set(VtArray<TfToken>(order.begin(), order.end()));
    return UsdGeomXformOp(attribute, isInverseOp);
}

UsdGeomXformOp UsdGeomXformable::MakeMatrixXform() const
{
    SdfChangeBlock block;
    // Clearing comes first because AddXformOp refuses a name already listed, which a stack with a
    // plain transform op would have. Only the order is emptied; the attributes of the former ops
    // stay on the prim.
    if (!ClearXformOpOrder())
        return UsdGeomXformOp();
    return AddTransformOp();
}

std::vector<UsdGeomXformOp> UsdGeomXformable::GetOrderedXformOps(bool* resetsXformStack) const
{
    std::vector<UsdGeomXformOp> ops;
    bool resets = false;
    for (const TfToken& name : opOrder()) {
        // The token counts wherever it stands: for A, reset, B the answer is B alone with the flag
        // set.
        if (name == resetXformStackToken()) {
            resets = true;
            ops.clear();
            continue;
        }
        const std::string& text = name.GetString();
        // compare() clamps to the text's length, so names shorter than the prefix are simply
        // unequal.
        const bool inverse = text.compare(0, invertPrefix().size(), invertPrefix()) == 0;
        const TfToken attributeName = inverse ? TfToken(text.substr(invertPrefix().size())) : name;
        UsdGeomXformOp op(m_prim.GetAttribute(attributeName), inverse);
        // A name that gives no defined op is skipped without an error.
        if (op)
            ops.push_back(op);
    }
    if (resetsXformStack)
        *resetsXformStack = resets;
    return ops;
}

bool UsdGeomXformable::SetXformOpOrder(const std::vector<UsdGeomXformOp>& ops, bool resetXformStack) const
{
    if (!m_prim.IsValid())
        return false;
    VtArray<TfToken> order;
    // The reset token must lead, since reading drops the ops before it.
    if (resetXformStack)
        order.push_back(resetXformStackToken());
    for (const UsdGeomXformOp& op : ops)
        order.push_back(op.GetOpName());
    return CreateXformOpOrderAttr().Set(order);
}

bool UsdGeomXformable::ClearXformOpOrder() const
{
    return SetXformOpOrder({}, false);
}

bool UsdGeomXformable::GetResetXformStack() const
{
    bool resets = false;
    GetOrderedXformOps(&resets);
    return resets;
}

bool UsdGeomXformable::SetResetXformStack(bool resetXformStack) const
{
    bool resets = false;
    const std::vector<UsdGeomXformOp> ops = GetOrderedXformOps(&resets);
    if (resets == resetXformStack)
        return true;
    // Rebuilt from the ops just read, so entries that reading skipped or dropped are not written
    // back.
    return SetXformOpOrder(ops, resetXformStack);
}

bool UsdGeomXformable::TransformMightBeTimeVarying() const
{
    for (const UsdGeomXformOp& op : GetOrderedXformOps()) {
        if (op.MightBeTimeVarying())
            return true;
    }
    return false;
}

bool UsdGeomXformable::GetLocalTransformation(GfMatrix4d* transform, bool* resetsXformStack, UsdTimeCode time) const
{
    if (!transform || !*this)
        return false;
    bool resets = false;
    GfMatrix4d result(1.0);
    // Each later op multiplies from the left. With translate (10,0,0) then scale 2 in the order,
    // the result is S * T, and the point (1,0,0) is scaled to 2, then moved to 12.
    for (const UsdGeomXformOp& op : GetOrderedXformOps(&resets))
        result = op.GetOpTransform(time) * result;
    *transform = result;
    if (resetsXformStack)
        *resetsXformStack = resets;
    return true;
}

} // namespace Ptv::Usd
