/*
 * Answers questions about the annotations of one target by scanning its annotation block in the
 * renderer database, next to a local list of added signatures. Most reads go through
 * `Private::withAnnotation`, which opens a plain transaction, finds the first match and hands it
 * to a callback; `Private::argument` builds on it to turn one argument into a value. The typed
 * getters narrow that value to text, integer or array, and the named getters only supply a
 * signature. Presence checks take a separate path that consults the local entries, then the
 * remembered answers, then the block.
 */
#include "iray/materials/AnnotationsController.h"

#include "core/BuiltOnceMap.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/Context.h"
#include "iray/types/AnnotationBlocks.h"
#include "iray/types/ExpressionConversion.h"
#include "iray/types/MDLArray.h"
#include "iray/types/MDLInteger.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLString.h"

#include <QPointer>

#include <mutex>
#include <unordered_map>

namespace Ptv::IRay {

namespace Signatures = AnnotationSignatures;

// Holds the target's identity, the local additions and the remembered presence answers. The
// context is a `QPointer`, which turns null when the context is destroyed, so a controller may
// outlive it and then finds nothing stored.
class AnnotationsController::Private
{
public:
    struct AddedArgument
    {
        std::string name;
        Ptv::IRay::Data::SPtr value;
    };
    // A local entry, kept apart from the database: argument counts and values are read from the
    // stored block alone, so a signature that exists only here reports an argument count of 0.
    struct AddedAnnotation
    {
        std::string signature;
        std::unordered_map<std::string, AddedArgument> arguments;
    };

    /// Runs `read` on the first stored annotation whose name equals the key
    /// (or begins with it) in a plain transaction; false when there is none.
    template<class Read>
    bool withAnnotation(const std::string& key, bool prefix, Read read) const
    {
        // An empty key must stop here: as a prefix it would match the first named annotation,
        // since every string begins with the empty one.
        if (!context || key.empty())
            return false;
        // Declared before the block, so the block and annotation handles are released before the
        // guard ends, and `read` runs while the transaction is still held.
        const TransactionGuard guard = TransactionGuard::plain(*context);
        const auto block = targetBlock(guard.get());
        for (std::size_t i = 0; block && i < block->get_size(); ++i) {
            const rsdk::Handle<const rsdk::IAnnotation> annotation(block->get_annotation(i));
            // Nameless or null entries are skipped, so `read` may rely on a non-null `get_name()`.
            const char* name = annotation ? annotation->get_name() : nullptr;
            if (!name)
                continue;
            // `compare` clamps to the length of the name, so a name shorter than the key is a
            // plain mismatch: with key "abc(", the name "abc" fails and "abc(int)" matches.
            const bool matches = prefix ? std::string(name).compare(0, key.size(), key) == 0 : key == name;
            if (matches) {
                read(*annotation);
                // Stops at the first match; a signature that occurs several times in the block
                // needs its own loop, as in `getUsages`.
                return true;
            }
        }
        return false;
    }

    /// The block of the target in the transaction.
    rsdk::Handle<const rsdk::IAnnotation_block> targetBlock(rsdk::ITransaction* transaction) const
    {
        // Targets 0 to 2 pass through as the kind number; `None` (3) or a number outside the enum
        // becomes `NoAnnotations`.
        const std::int32_t kind = target >= 0 && target <= 2 ? static_cast<std::int32_t>(target)
                                                             : static_cast<std::int32_t>(NoAnnotations);
        return getElementAnnotationBlock(transaction, kind, element, parameter);
    }

    /// The argument at the index as a value, empty when there is none.
    Ptv::IRay::Data::SPtr argument(const std::string& signature, std::uint32_t index) const
    {
        Ptv::IRay::Data::SPtr value;
        // The value is converted inside the callback, while the transaction is open, and
        // `withAnnotation` has already checked the context dereferenced there. A missing
        // annotation, a null argument list or an index past the end leaves the value empty, so
        // callers need a single null test.
        withAnnotation(signature, false, [&](const rsdk::IAnnotation& annotation) {
            const rsdk::Handle<const rsdk::IExpression_list> arguments(annotation.get_arguments());
            if (!arguments || index >= arguments->get_size())
                return;
            const rsdk::Handle<const rsdk::IExpression> expression(arguments->get_expression(index));
            value = expressionToData(*context, expression.get());
        });
        return value;
    }

    QPointer<Context> context;
    Target target = None;
    std::string element;
    std::string parameter;
    // Keyed by signature for lookup; the map has no order of its own, hence the vector that
    // follows.
    std::unordered_map<std::string, AddedAnnotation> added;
    // The same signatures in the order they were added, for name listings. `addAnnotation` writes
    // both containers together and they must stay in step.
    std::vector<std::string> addedOrder;
    /// Presence read from the database per signature, once and whole: a
    /// definition's controller is read on several threads.
    mutable std::recursive_mutex mutex;
    // Keeps negative answers too, so a signature found missing is not searched for again on each
    // question.
    Core::BuiltOnceMap<std::string, bool> presence;
};

AnnotationsController::AnnotationsController(Context& context, Target target, const std::string& elementName,
                                             const std::string& parameterName)
    : d(std::make_unique<Private>())
{
    d->context = &context;
    d->target = target;
    d->element = elementName;
    d->parameter = parameterName;
}

// Defined here because `unique_ptr` needs the complete `Private` to delete it, and the header only
// declares that class.
AnnotationsController::~AnnotationsController() = default;

AnnotationsController::SPtr AnnotationsController::createForDefinition(Context& context,
                                                                       const std::string& elementName)
{
    return std::make_shared<AnnotationsController>(context, Definition, elementName, std::string());
}

AnnotationsController::SPtr AnnotationsController::createForReturnValue(Context& context,
                                                                        const std::string& elementName)
{
    return std::make_shared<AnnotationsController>(context, ReturnValue, elementName, std::string());
}

AnnotationsController::SPtr AnnotationsController::createForParameter(Context& context,
                                                                      const std::string& elementName,
                                                                      const std::string& parameterName)
{
    return std::make_shared<AnnotationsController>(context, Parameter, elementName, parameterName);
}

AnnotationsController::Target AnnotationsController::getTarget() const
{
    return d->target;
}

const std::string& AnnotationsController::getElementName() const
{
    return d->element;
}

const std::string& AnnotationsController::getParameterName() const
{
    return d->parameter;
}

bool AnnotationsController::hasAnnotation(const std::string& signature) const
{
    // Local entries are tested ahead of the remembered answers. A signature first asked for and
    // missing is remembered as false; once added it must still answer true, and this order gives
    // that without touching `presence`.
    if (d->added.count(signature))
        return true;
    return d->presence.get(d->mutex, signature, [this, &signature] {
        // The empty callback is enough, as only the found or not found result matters.
        return d->withAnnotation(signature, false, [](const rsdk::IAnnotation&) {});
    });
}

bool AnnotationsController::addAnnotation(const std::string& signature)
{
    // Refusing a signature already present, locally or in the block, keeps `addedOrder` free of
    // duplicates and preserves the arguments already set on an earlier entry.
    if (signature.empty() || hasAnnotation(signature))
        return false;
    d->added[signature] = Private::AddedAnnotation{signature, {}};
    d->addedOrder.push_back(signature);
    return true;
}

bool AnnotationsController::setAnnotationArgument(const std::string& signature, const std::string& argumentName,
                                                  const Ptv::IRay::Data::SPtr& value)
{
    // Only local entries can take arguments; a stored annotation is not changed and answers false.
    // Setting the same argument name again replaces its value.
    const auto found = d->added.find(signature);
    if (found == d->added.end())
        return false;
    found->second.arguments[argumentName] = Private::AddedArgument{argumentName, value};
    return true;
}

void AnnotationsController::getAnnotationNames(std::vector<std::string>& names) const
{
    // Appends without clearing, so earlier content of `names` stays. The local names are listed
    // even when the context is gone.
    names.insert(names.end(), d->addedOrder.begin(), d->addedOrder.end());
    if (!d->context)
        return;
    const TransactionGuard guard = TransactionGuard::plain(*d->context);
    const auto block = d->targetBlock(guard.get());
    for (std::size_t i = 0; block && i < block->get_size(); ++i) {
        const std::string name = getAnnotationNameAt(block.get(), i);
        if (!name.empty())
            names.push_back(name);
    }
}

std::string AnnotationsController::findAnnotationName(const std::string& prefix) const
{
    std::string name;
    // Returns the full stored name, which the exact-match reads then accept as their signature.
    d->withAnnotation(prefix, true, [&name](const rsdk::IAnnotation& annotation) { name = annotation.get_name(); });
    return name;
}

std::uint32_t AnnotationsController::getAnnotationArgumentCount(const std::string& signature) const
{
    std::uint32_t count = 0;
    d->withAnnotation(signature, false, [&count](const rsdk::IAnnotation& annotation) {
        const rsdk::Handle<const rsdk::IExpression_list> arguments(annotation.get_arguments());
        count = arguments ? static_cast<std::uint32_t>(arguments->get_size()) : 0;
    });
    return count;
}

std::uint32_t AnnotationsController::getAnnotationArgumentCount(const char* signature) const
{
    // Null counts as no annotation, because building a `std::string` from a null pointer is
    // undefined. The explicit conversion selects the string overload; passing the pointer on would
    // call this method again.
    return signature ? getAnnotationArgumentCount(std::string(signature)) : 0;
}

std::int32_t AnnotationsController::getAnnotationArgumentIndex(const std::string& signature,
                                                               const std::string& argumentName) const
{
    // Stays -1 when the annotation or the argument is missing, which keeps it distinct from 0, the
    // first argument.
    std::int32_t index = -1;
    d->withAnnotation(signature, false, [&](const rsdk::IAnnotation& annotation) {
        const rsdk::Handle<const rsdk::IExpression_list> arguments(annotation.get_arguments());
        std::size_t position = 0;
        if (findArgumentIndex(position, arguments.get(), argumentName))
            index = static_cast<std::int32_t>(position);
    });
    return index;
}

std::string AnnotationsController::getAnnotationArgumentName(const std::string& signature,
                                                             std::uint32_t index) const
{
    std::string name;
    d->withAnnotation(signature, false, [&](const rsdk::IAnnotation& annotation) {
        const rsdk::Handle<const rsdk::IExpression_list> arguments(annotation.get_arguments());
        // The bounds test comes before `get_name`, and a null name becomes an empty string, so an
        // unnamed argument and a missing one look alike to the caller.
        const char* found = arguments && index < arguments->get_size() ? arguments->get_name(index) : nullptr;
        name = found ? found : "";
    });
    return name;
}

Data::SPtr AnnotationsController::getAnnotationArgument(const std::string& signature, std::uint32_t index) const
{
    return d->argument(signature, index);
}

Data::SPtr AnnotationsController::getAnnotationArgument(const std::string& signature,
                                                        const std::string& argumentName) const
{
    const std::int32_t index = getAnnotationArgumentIndex(signature, argumentName);
    // The sign is tested before the cast, as -1 would otherwise turn into index 4294967295. The
    // index lookup and the value read each open their own transaction.
    return index < 0 ? nullptr : d->argument(signature, static_cast<std::uint32_t>(index));
}

bool AnnotationsController::getStringAnnotation(std::string& text, const std::string& signature,
                                                std::uint32_t index) const
{
    // The cast gives null both for a missing argument and for a value of another type. On false,
    // `text` keeps what the caller had in it, which `readStamp` and `getUsage` build on.
    const auto value = std::dynamic_pointer_cast<MDLString>(d->argument(signature, index));
    if (!value)
        return false;
    text = value->getValue();
    return true;
}

bool AnnotationsController::getIntAnnotation(std::int32_t& number, const std::string& signature,
                                             std::uint32_t index) const
{
    // No conversion takes place: an argument held as any type other than `MDLInteger` answers
    // false and leaves `number` alone.
    const auto value = std::dynamic_pointer_cast<MDLInteger>(d->argument(signature, index));
    if (!value)
        return false;
    number = value->getValue();
    return true;
}

bool AnnotationsController::getStringArrayAnnotation(std::vector<std::string>& texts, const std::string& signature,
                                                     std::uint32_t index) const
{
    const auto value = std::dynamic_pointer_cast<MDLArray>(d->argument(signature, index));
    if (!value)
        return false;
    // Cleared only once the value is known to be an array, so a failed read leaves the caller's
    // list intact.
    texts.clear();
    for (const auto& element : value->getElements()) {
        // Elements that are not strings are dropped rather than failing the read, so three
        // elements with one of another type give two texts. An empty array gives an empty list and
        // true.
        if (const auto text = std::dynamic_pointer_cast<MDLString>(element))
            texts.push_back(text->getValue());
    }
    return true;
}

std::vector<std::string> AnnotationsController::getUsages() const
{
    std::vector<std::string> usages;
    if (!d->context)
        return usages;
    const TransactionGuard guard = TransactionGuard::plain(*d->context);
    const auto block = d->targetBlock(guard.get());
    // Walks the block itself because usages may be spread over several annotations, while
    // `withAnnotation` would stop at the first.
    for (std::size_t i = 0; block && i < block->get_size(); ++i) {
        const std::string name = getAnnotationNameAt(block.get(), i);
        if (name != Signatures::usage && name != Signatures::samplerUsage)
            continue;
        const auto value = getAnnotationArgumentValue(block.get(), i, 0);
        std::string text;
        // A result of 0 means the text was read; other entries are passed over and the walk goes
        // on.
        if (value && getValueText(value.get(), text) == 0)
            usages.push_back(text);
    }
    return usages;
}

bool AnnotationsController::getAuthor(std::string& text) const
{
    return getStringAnnotation(text, Signatures::author, 0);
}

bool AnnotationsController::getContributor(std::string& text) const
{
    return getStringAnnotation(text, Signatures::contributor, 0);
}

bool AnnotationsController::getCopyrightNotice(std::string& text) const
{
    return getStringAnnotation(text, Signatures::copyrightNotice, 0);
}

bool AnnotationsController::getDescription(std::string& text) const
{
    return getStringAnnotation(text, Signatures::description, 0);
}

bool AnnotationsController::getDisplayName(std::string& text) const
{
    return getStringAnnotation(text, Signatures::displayName, 0);
}

bool AnnotationsController::getEnableIf(std::string& text) const
{
    return getStringAnnotation(text, Signatures::enableIf, 0);
}

bool AnnotationsController::getThumbnail(std::string& text) const
{
    return getStringAnnotation(text, Signatures::thumbnail, 0);
}

bool AnnotationsController::getUiOrder(std::int32_t& order) const
{
    return getIntAnnotation(order, Signatures::uiOrder, 0);
}

bool AnnotationsController::getKeyWords(std::vector<std::string>& words) const
{
    return getStringArrayAnnotation(words, Signatures::keyWords, 0);
}

bool AnnotationsController::readStamp(Stamp& stamp, const std::string& signature, bool textRequired) const
{
    // Filled in a local stamp so that a failure halfway, such as a missing third number, leaves
    // the caller's stamp as it was.
    Stamp read;
    if (!getIntAnnotation(read.first, signature, 0) || !getIntAnnotation(read.second, signature, 1)
        || !getIntAnnotation(read.third, signature, 2))
        return false;
    // The text is read in either case, but its absence fails only when required. Arguments 1, 2, 3
    // without a text give {1, 2, 3, ""} and true for `getVersion`, but false for `getCreated`.
    if (!getStringAnnotation(read.text, signature, 3) && textRequired)
        return false;
    stamp = read;
    return true;
}

bool AnnotationsController::getCreated(Stamp& stamp) const
{
    return readStamp(stamp, Signatures::created, true);
}

bool AnnotationsController::getModified(Stamp& stamp) const
{
    return readStamp(stamp, Signatures::modified, true);
}

bool AnnotationsController::getVersion(Stamp& stamp) const
{
    return readStamp(stamp, Signatures::version, false);
}

bool AnnotationsController::readRange(Data::SPtr& minimum, Data::SPtr& maximum, const std::string& base) const
{
    // The signature includes the argument types, which differ with the type of the range, so the
    // search uses the base name. The added "(" ends that name: base "range" finds "range(int,int)"
    // but not "range_x(int)".
    const std::string name = findAnnotationName(base + "(");
    if (name.empty())
        return false;
    // Both outputs are overwritten once the annotation is found, even if a bound turns out empty;
    // without an annotation they are left untouched.
    minimum = getAnnotationArgument(name, 0u);
    maximum = getAnnotationArgument(name, 1u);
    return minimum && maximum;
}

bool AnnotationsController::getHardRange(Data::SPtr& minimum, Data::SPtr& maximum) const
{
    return readRange(minimum, maximum, Signatures::hardRange);
}

bool AnnotationsController::getSoftRange(Data::SPtr& minimum, Data::SPtr& maximum) const
{
    return readRange(minimum, maximum, Signatures::softRange);
}

bool AnnotationsController::isHidden(bool& hidden) const
{
    // `hidden` is only ever set to true; on false the caller's value stands, so it should be
    // initialised first. A locally added signature counts as well.
    if (!hasAnnotation(Signatures::hidden))
        return false;
    hidden = true;
    return true;
}

bool AnnotationsController::getInGroup(std::vector<std::string>& groups) const
{
    // Searched by base name, so the annotation is found whatever its number of arguments.
    const std::string name = findAnnotationName(std::string(Signatures::inGroup) + "(");
    if (name.empty())
        return false;
    const std::uint32_t count = getAnnotationArgumentCount(name);
    if (count == 0)
        return false;
    std::vector<std::string> read;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string text;
        // One argument that is not text fails the whole read; `groups` is assigned only after all
        // were read, so it never receives a partial path.
        if (!getStringAnnotation(text, name, i))
            return false;
        read.push_back(text);
    }
    groups = std::move(read);
    return true;
}

bool AnnotationsController::isUnused(bool& unused, std::string& message) const
{
    // The form without a reason wins when both are present, and the message is then empty.
    if (hasAnnotation(Signatures::unused)) {
        unused = true;
        message.clear();
        return true;
    }
    if (hasAnnotation(Signatures::unusedWithReason)) {
        unused = true;
        // Cleared first because the read below leaves the message alone on failure; the element
        // still counts as unused when no reason can be read.
        message.clear();
        getStringAnnotation(message, Signatures::unusedWithReason, 0);
        return true;
    }
    return false;
}

bool AnnotationsController::getUsage(std::string& text) const
{
    // The sampler form is tried only when the plain one has no text as its first argument, so the
    // plain usage takes precedence.
    return getStringAnnotation(text, Signatures::usage, 0) || getStringAnnotation(text, Signatures::samplerUsage, 0);
}

} // namespace Ptv::IRay
