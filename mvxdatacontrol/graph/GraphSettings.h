#pragma once

namespace Ptv::MVXDataControl {

/// The user preferences of graph editing, kept in the application's
/// "user_preferences" settings; both are off unless a settings file turns
/// them on. Read and written anew on every call.
class GraphSettings
{
public:
    /// "preferences/graph/enableInContextEdition".
    static bool enableInContextEdition();
    static void setEnableInContextEdition(bool enable);
    /// "preferences/graph/insertConversionNode": whether a conversion node
    /// may bridge a link between outputs and inputs of unrelated types.
    static bool insertConversionNode();
    static void setInsertConversionNode(bool insert);
};

} // namespace Ptv::MVXDataControl
