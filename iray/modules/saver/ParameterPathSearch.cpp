/*
 * Finds the dotted path of argument names that leads from a material down to the call owning an
 * exposed parameter. findParameterPaths runs one walk for each parameter, and all these walks
 * share the set of entries already found; findParameterPath runs a single walk from a given
 * element and path. A walk goes through the calls in the arguments with its own stack, and on
 * meeting the owner it appends a copy of the record, with its path, to the output list.
 */
#include "iray/modules/saver/ExposedParameter.h"
#include "iray/modules/saver/MDLModuleSaver.h"

#include "iray/DefinitionInstance.h"

#include "platform/rsdk/Database.h"
#include "platform/rsdk/Expressions.h"
#include "platform/rsdk/Mdl.h"

#include <unordered_set>

namespace Ptv::IRay {

namespace {

// A record without an owner gives an empty name, which an unnamed element would match; enter()
// therefore tests the owner as well.
std::string ownerName(const ExposedParameter& parameter)
{
    return parameter.owner ? parameter.owner->getName() : std::string();
}

} // namespace

/// The search for one record below one element, depth first in argument
/// order, without recursion. Every element is entered once: one reachable
/// along several paths is searched along the first one met, and a call
/// that leads back to an element on the current path is a cycle, logged
/// and not followed. The path is one text grown and cut back on the way.
class MDLModuleSaver::ParameterPathWalk
{
public:
    /// The entries already found, by owner and parameter: a record is found
    /// once, at the first path met.
    class FoundEntries
    {
    public:
        // Starts from what the output list already holds, so entries of an earlier search are not
        // added a second time.
        explicit FoundEntries(const std::vector<ExposedParameter>& out)
        {
            for (const ExposedParameter& found : out)
                m_keys.insert(key(ownerName(found), found.parameterName));
        }
        /// False when the entry was found before.
        bool add(const std::string& owner, const std::string& parameterName)
        {
            return m_keys.insert(key(owner, parameterName)).second;
        }

    private:
        static std::string key(const std::string& owner, const std::string& parameterName)
        {
            // The line break keeps the two parts apart: without it, owner "ab" with "c" and owner
            // "a" with "bc" would share the key "abc".
            return owner + '\n' + parameterName;
        }
        std::unordered_set<std::string> m_keys;
    };

    // Parameter, output list and found set are held by reference and must outlive the walk. An
    // object serves one run, because the visited names are not cleared.
    ParameterPathWalk(const MDLModuleSaver& saver, rsdk::ITransaction* transaction, const ExposedParameter& parameter,
                      std::vector<ExposedParameter>& out, FoundEntries& found)
        : m_saver(saver), m_transaction(transaction), m_parameter(parameter), m_owner(ownerName(parameter)),
          m_out(out), m_found(found)
    {
    }

    // False only when the start element itself has no argument list; deeper elements without one
    // are just logged. True does not mean that the parameter was found: that shows only in the
    // output list.
    bool run(const rsdk::IScene_element* element, const std::string& pathSoFar)
    {
        m_path = pathSoFar;
        const Entered result = enter(element);
        while (!m_stack.empty())
            step();
        return result != Entered::WithoutArguments;
    }

private:
    // Done means that there is nothing to search below, because the element is the target or
    // neither a material instance nor a function call. Pushed means that its arguments are now on
    // the stack.
    enum class Entered { Done, Pushed, WithoutArguments };

    /// An element whose arguments are being searched.
    struct Frame
    {
        rsdk::Handle<const rsdk::IMaterial_instance> material;
        rsdk::Handle<const rsdk::IFunction_call> call;
        // Points into whichever of the two handles above is set, so it is valid only as long as
        // the frame holds that handle.
        const rsdk::IInstance_base* instance = nullptr;
        rsdk::Handle<const rsdk::IExpression_list> arguments;
        std::string name;
        std::size_t next = 0;
        /// Length of the path that led to the element.
        std::size_t pathLength = 0;
    };

    Entered enter(const rsdk::IScene_element* element)
    {
        Frame frame;
        frame.material = rsdk::queryInterface<const rsdk::IMaterial_instance>(element);
        if (!frame.material)
            frame.call = rsdk::queryInterface<const rsdk::IFunction_call>(element);
        frame.instance = frame.material ? static_cast<const rsdk::IInstance_base*>(frame.material.get())
                                        : frame.call.get();
        if (!frame.instance)
            return Entered::Done;
        const char* elementName = m_transaction->name_of(element);
        frame.name = elementName ? elementName : "";
        // Marked for good, while the mark in m_onPath is taken back when the element is left.
        m_visited.insert(frame.name);
        if (m_parameter.owner && m_owner == frame.name) {
            if (m_found.add(frame.name, m_parameter.parameterName)) {
                ExposedParameter copy = m_parameter;
                // With the path "a.b" and the parameter "true_exp" this gives "a.b.true_exp"; at
                // the start element with an empty path it gives "true_exp" alone.
                copy.parameterPath =
                    m_path.empty() ? m_parameter.parameterName : m_path + "." + m_parameter.parameterName;
                m_out.push_back(std::move(copy));
            }
            return Entered::Done; // nothing below the target is searched
        }
        frame.arguments = rsdk::Handle<const rsdk::IExpression_list>(frame.instance->get_arguments());
        if (!frame.arguments)
            return Entered::WithoutArguments;
        // Remembers the path before any argument name is added, so that step() can cut back to it.
        frame.pathLength = m_path.size();
        // Has to come before the push, which moves the name out of `frame`.
        m_onPath.insert(frame.name);
        m_stack.push_back(std::move(frame));
        return Entered::Pushed;
    }

    /// Searches the next argument of the innermost element, or leaves it.
    void step()
    {
        Frame& frame = m_stack.back();
        // Once left, the element is no longer on the path, so a later call to it counts as visited
        // and not as a cycle.
        if (frame.next >= frame.instance->get_parameter_count()) {
            m_onPath.erase(frame.name);
            m_stack.pop_back();
            return;
        }
        // Advanced before any of the early returns below; otherwise the loop in run() would meet
        // the same argument again without end.
        const std::size_t index = frame.next++;
        const char* parameterName = frame.instance->get_parameter_name(index);
        if (!parameterName)
            return;
        const rsdk::Handle<const rsdk::IExpression> argument(frame.arguments->get_expression(parameterName));
        if (!argument)
            return;
        if (argument->get_kind() == rsdk::IExpression::EK_DIRECT_CALL) {
            m_saver.log("Fail to find Parameter Path from Direct Call", 1);
            return;
        }
        // Arguments of other kinds, such as constants, lead to no further element.
        if (argument->get_kind() != rsdk::IExpression::EK_CALL)
            return;
        const auto callExpression = rsdk::queryInterface<const rsdk::IExpression_call>(argument.get());
        const char* called = callExpression ? callExpression->get_call() : nullptr;
        if (!called)
            return;
        // Elements on the path are also in m_visited, so this test must come first, or a cycle
        // would be passed over without a message.
        if (m_onPath.count(called)) {
            m_saver.log("Called Database Element '" + std::string(called) + "' calls itself through its arguments", 1);
            return;
        }
        if (m_visited.count(called))
            return; // searched along an earlier path
        const rsdk::Handle<const rsdk::IInterface> access(m_transaction->access(called));
        const auto calledElement = rsdk::queryInterface<const rsdk::IScene_element>(access.get());
        if (!calledElement) {
            m_saver.log("Called Database Element '" + std::string(called) + "' not found", 1);
            return;
        }
        // Drops what an earlier argument added. In an element reached by "a.b" the length is 3:
        // after "a.b.c" was searched, the path is cut to "a.b" and argument "d" makes it "a.b.d".
        m_path.resize(frame.pathLength);
        if (!m_path.empty())
            m_path += '.';
        m_path += parameterName;
        // `frame` may move when the stack grows: nothing of it is used below.
        if (enter(calledElement.get()) == Entered::WithoutArguments)
            m_saver.log("Fail to find Parameter Path from Call", 1);
    }

    const MDLModuleSaver& m_saver;
    rsdk::ITransaction* m_transaction;
    const ExposedParameter& m_parameter;
    const std::string m_owner;
    std::vector<ExposedParameter>& m_out;
    FoundEntries& m_found;
    std::vector<Frame> m_stack;
    std::unordered_set<std::string> m_visited;
    std::unordered_set<std::string> m_onPath;
    std::string m_path;
};

// False only when the transaction is missing or the material is not found as a scene element. A
// parameter without a path is simply absent from `out`; the others are appended in the order of
// `parameters`.
bool MDLModuleSaver::findParameterPaths(rsdk::ITransaction* transaction, const DefinitionInstance& material,
                                        const std::vector<ExposedParameter>& parameters,
                                        std::vector<ExposedParameter>& out) const
{
    if (!transaction)
        return false;
    const std::string name = material.getName();
    const rsdk::Handle<const rsdk::IInterface> access(transaction->access(name.c_str()));
    const auto element = rsdk::queryInterface<const rsdk::IScene_element>(access.get());
    if (!element)
        return false;
    // Shared by all the walks, so two records with the same owner and parameter give one entry.
    ParameterPathWalk::FoundEntries found(out);
    for (const ExposedParameter& parameter : parameters)
        ParameterPathWalk(*this, transaction, parameter, out, found).run(element.get(), std::string());
    return true;
}

// Searches below any element, with `pathSoFar` put in front of the paths found. The result is that
// of run(), so whether the parameter was found has to be read from `out`.
bool MDLModuleSaver::findParameterPath(rsdk::ITransaction* transaction, const rsdk::IScene_element* element,
                                       const ExposedParameter& parameter, const std::string& pathSoFar,
                                       std::vector<ExposedParameter>& out) const
{
    if (!transaction)
        return false;
    ParameterPathWalk::FoundEntries found(out);
    return ParameterPathWalk(*this, transaction, parameter, out, found).run(element, pathSoFar);
}

} // namespace Ptv::IRay
