/*
 * Turns the source text of an MDL module into a `ParsedModule` of imports and declarations by
 * recursive descent. `Lexer` makes tokens on demand, and `Parser` queues those it has looked at
 * until `next` takes them. Function and material bodies are kept as source text, and array
 * constructors made of plain literals are kept as a position and a count that `readLiterals`
 * parses again later. Both therefore depend on offsets into the one text that `ParsedModule` owns.
 * Every error is thrown as a `ParseError` with its line, which ends the parse.
 */
#include "platform/rsdk/src/MdlParser.h"

#include <cctype>
#include <deque>

namespace rsdk::impl::mdl {

namespace {

// `begin` and `end` are offsets into the source, `end` being one past the last character. For
// strings `text` holds the decoded content without quotes, so its length need not match that span.
struct Token
{
    enum Kind { End, Identifier, Integer, Float, Double, String, Punct };
    Kind kind = End;
    std::string text;
    int line = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Being `[[noreturn]]`, it may end a branch or a function that has a value to return, as in
// `body`.
[[noreturn]] void fail(int line, const std::string& message)
{
    throw ParseError{line, message};
}

// The cast is needed because `std::isalpha` is undefined for negative values, which a plain `char`
// can hold for bytes beyond ASCII.
bool isIdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool isIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

/// Reads the text a token at a time, comments and white space dropped: the
/// parser keeps only the few tokens it looks ahead, not a list as long as
/// the text.
class Lexer
{
public:
    /// Reads from the position, which is on the line.
    Lexer(const std::string& text, std::size_t begin, int line) : m_text(text), m_index(begin), m_line(line) {}

    /// The next token; the end token again and again at the end.
    Token lex()
    {
        // References to the members, so that moving `i` and `line` moves the lexer itself.
        const std::string& text = m_text;
        std::size_t& i = m_index;
        int& line = m_line;
        const std::size_t n = text.size();
        while (i < n) {
            const char c = text[i];
            if (c == '\n') {
                ++line;
                ++i;
                continue;
            }
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
                continue;
            }
            // Stops at the line break without taking it, so that the branch above counts the line.
            if (c == '/' && i + 1 < n && text[i + 1] == '/') {
                while (i < n && text[i] != '\n')
                    ++i;
                continue;
            }
            if (c == '/' && i + 1 < n && text[i + 1] == '*') {
                const std::size_t close = text.find("*/", i + 2);
                if (close == std::string::npos)
                    fail(line, "unterminated comment");
                // Line breaks within the comment are skipped by the jump below, so they are
                // counted here; otherwise later errors would name too low a line.
                for (std::size_t k = i; k < close; ++k)
                    line += text[k] == '\n' ? 1 : 0;
                i = close + 2;
                continue;
            }
            return token(c);
        }
        // An empty token placed just past the text. The position does not move, so further calls
        // return the same.
        Token end;
        end.kind = Token::End;
        end.line = line;
        end.begin = end.end = n;
        return end;
    }

private:
    /// The token starting with the character at the position.
    Token token(char c)
    {
        const std::string& text = m_text;
        std::size_t& i = m_index;
        const int line = m_line;
        const std::size_t n = text.size();
        Token token;
        token.line = line;
        token.begin = i;
        if (isIdentifierStart(c)) {
            std::size_t j = i + 1;
            while (j < n && isIdentifierChar(text[j]))
                ++j;
            // A version suffix ("f$1.6") belongs to the name.
            if (j < n && text[j] == '$') {
                ++j;
                while (j < n && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.'))
                    ++j;
            }
            token.kind = Token::Identifier;
            token.text = text.substr(i, j - i);
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c))
                   || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            // `.5` comes here as well, while a point without a digit after it becomes punctuation.
            std::size_t j = i;
            bool real = false;
            while (j < n && std::isdigit(static_cast<unsigned char>(text[j])))
                ++j;
            // Digits after the point are optional: `1.` is a float.
            if (j < n && text[j] == '.') {
                real = true;
                ++j;
                while (j < n && std::isdigit(static_cast<unsigned char>(text[j])))
                    ++j;
            }
            if (j < n && (text[j] == 'e' || text[j] == 'E')) {
                // The exponent is taken only if a digit follows, tried with `k` so that `j` stays
                // put otherwise. `1e5` is a float without a point; in `1e` the `e` is left over
                // and refused below.
                std::size_t k = j + 1;
                if (k < n && (text[k] == '+' || text[k] == '-'))
                    ++k;
                if (k < n && std::isdigit(static_cast<unsigned char>(text[k]))) {
                    real = true;
                    j = k;
                    while (j < n && std::isdigit(static_cast<unsigned char>(text[j])))
                        ++j;
                }
            }
            // Cut before the suffix is looked at, so `1.5f` has the text `1.5` and its suffix
            // shows only in the kind. `2d` likewise becomes a double with the text `2`.
            token.text = text.substr(i, j - i);
            token.kind = real ? Token::Float : Token::Integer;
            if (j < n && (text[j] == 'f' || text[j] == 'F')) {
                token.kind = Token::Float;
                ++j;
            } else if (j < n && (text[j] == 'd' || text[j] == 'D')) {
                token.kind = Token::Double;
                ++j;
            }
            // Refuses `12ab` as a whole, where it would otherwise fall apart into the number 12
            // and the name `ab`.
            if (j < n && isIdentifierChar(text[j]))
                fail(line, "malformed number '" + text.substr(i, j + 1 - i) + "'");
            i = j;
        } else if (c == '"') {
            std::string value;
            std::size_t j = i + 1;
            for (;;) {
                // A string has to close on its own line; the end of the text counts as
                // unterminated too.
                if (j >= n || text[j] == '\n')
                    fail(line, "unterminated string");
                if (text[j] == '"')
                    break;
                if (text[j] == '\\' && j + 1 < n) {
                    const char escaped = text[j + 1];
                    // Only `\n` and `\t` are translated. After any other backslash the character
                    // stands for itself, which is how a quote or a backslash gets into a string.
                    value += escaped == 'n' ? '\n' : (escaped == 't' ? '\t' : escaped);
                    j += 2;
                    continue;
                }
                value += text[j++];
            }
            token.kind = Token::String;
            token.text = value;
            i = j + 1;
        } else {
            token.kind = Token::Punct;
            // Pairs are tried first, so `[[` never arrives as two `[`, and the parser can tell
            // annotations from array brackets by one token. At the last character `substr` simply
            // gives a shorter text.
            const std::string two = text.substr(i, 2);
            if (two == "::" || two == "[[" || two == "]]") {
                token.text = two;
                i += 2;
            } else {
                // Unknown characters become tokens too; it is up to the parser to refuse them
                // where they do not fit.
                token.text = std::string(1, c);
                i += 1;
            }
        }
        token.end = i;
        return token;
    }

    // Only a reference: the text must outlive the lexer and stay unchanged.
    const std::string& m_text;
    std::size_t m_index = 0;
    int m_line = 1;
};

// Recursive descent over the token queue. Each method takes exactly the tokens of its construct
// and leaves the next one in place, or throws through `fail`.
class Parser
{
public:
    /// Reads from the position, which is on the line.
    Parser(const std::string& text, std::size_t begin, int line) : m_text(text), m_lexer(text, begin, line) {}

    /// Fills the module from its source.
    void parse(ParsedModule& module)
    {
        expectWord("mdl");
        // Refers to `m_taken`, which the following `expect` overwrites, so kind and text are read
        // before it.
        const Token& version = next();
        if (version.kind != Token::Float && version.kind != Token::Integer)
            fail(version.line, "version number expected after 'mdl'");
        module.version = version.text;
        expect(";");
        // Imports are recognised only ahead of the first declaration.
        while (isWord("import") || isWord("using"))
            parseImport(module);
        while (peek().kind != Token::End)
            module.declarations.push_back(parseDeclaration());
    }

    /// The elements of a literal run, the reader placed on its first one.
    void literalElements(std::size_t count, const std::function<void(Expression&)>& each)
    {
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0)
                expect(",");
            // Hands over one element at a time, so a long run need not exist as expressions all at
            // once. The callback gets a mutable reference and may move the element away.
            Expression element = expression();
            each(element);
        }
    }

private:
    /// The token `ahead` places on; it stays where it is until taken.
    const Token& peek(std::size_t ahead = 0) const
    {
        // Reads only as far as asked. Appending to a `std::deque` leaves references to its
        // elements valid, so a token from an earlier `peek` survives a longer look ahead, though
        // not its own removal by `next`.
        while (m_ahead.size() <= ahead)
            m_ahead.push_back(m_lexer.lex());
        return m_ahead[ahead];
    }
    /// Takes the next token (not the end one); it stays readable until the
    /// next is taken.
    const Token& next()
    {
        // The end token is never removed, so a loop that runs past the end keeps seeing it.
        if (peek().kind == Token::End)
            return peek();
        // Moved out of the queue: references that `peek` gave to this token are dead from here on,
        // and the returned one lasts until the next take.
        m_taken = std::move(m_ahead.front());
        m_ahead.pop_front();
        return m_taken;
    }
    bool isPunct(const char* text, std::size_t ahead = 0) const
    {
        // The kind is compared as well, so the string "(" does not pass for a parenthesis.
        return peek(ahead).kind == Token::Punct && peek(ahead).text == text;
    }
    bool isWord(const char* text) const { return peek().kind == Token::Identifier && peek().text == text; }
    bool accept(const char* text)
    {
        if (!isPunct(text))
            return false;
        next();
        return true;
    }
    void expect(const char* text)
    {
        // The token that does not fit is still in the queue, so the message can name it and its
        // line.
        if (!accept(text))
            fail(peek().line, std::string("'") + text + "' expected" + found());
    }
    void expectWord(const char* text)
    {
        if (!isWord(text))
            fail(peek().line, std::string("'") + text + "' expected" + found());
        next();
    }
    std::string identifier()
    {
        if (peek().kind != Token::Identifier)
            fail(peek().line, "name expected" + found());
        return next().text;
    }
    std::string found() const
    {
        return peek().kind == Token::End ? " at the end" : " before '" + peek().text + "'";
    }

    /// `::a::b`, `a::b` or `a`; with `star`, a final `::*` gives "...::*".
    std::string qualifiedName(bool star = false)
    {
        std::string name;
        if (accept("::"))
            name = "::";
        name += identifier();
        while (isPunct("::")) {
            next();
            // With `star`, `a::b::*` returns at once with the star as its last part. Without it,
            // the star fails as a missing name.
            if (star && accept("*")) {
                name += "::*";
                return name;
            }
            name += "::" + identifier();
        }
        return name;
    }

    void parseImport(ParsedModule& module)
    {
        const int line = peek().line;
        if (isWord("using")) {
            next();
            const std::string from = qualifiedName();
            expectWord("import");
            // `using a::b import c, d;` gives two entries, both with the module `a::b` and the
            // line of the statement.
            do {
                Import entry;
                entry.module = from;
                entry.name = accept("*") ? "*" : identifier();
                entry.usingForm = true;
                entry.line = line;
                module.imports.push_back(entry);
            } while (accept(","));
            expect(";");
            return;
        }
        next(); // import
        do {
            const std::string name = qualifiedName(true);
            // The last `::` parts the module from the name: `a::b::c` gives the module `a::b` and
            // the name `c`. Neither `a` nor `::a` has a module before the cut, so both are
            // refused.
            const std::size_t cut = name.rfind("::");
            if (cut == std::string::npos || cut == 0)
                fail(line, "import of '" + name + "' names no module");
            Import entry;
            entry.module = name.substr(0, cut);
            entry.name = name.substr(cut + 2);
            entry.line = line;
            module.imports.push_back(entry);
        } while (accept(","));
        expect(";");
    }

    TypeSpec typeSpec()
    {
        TypeSpec type;
        type.line = peek().line;
        // Qualifiers may come in any order and are collected as bits, 2 for uniform and 4 for
        // varying, the same bits that `writtenName` reads.
        for (;;) {
            if (isWord("uniform")) {
                type.modifiers |= 2u;
                next();
            } else if (isWord("varying")) {
                type.modifiers |= 4u;
                next();
            } else {
                break;
            }
        }
        type.name = qualifiedName();
        while (isPunct("[")) {
            // Checked before the next dimension is read, so the list never grows past the bound.
            if (type.dimensions.size() >= MaxArrayDimensions)
                fail(peek().line, "type '" + type.name + "' has more than " + std::to_string(MaxArrayDimensions)
                                      + " array dimensions");
            type.dimensions.push_back(dimension());
        }
        return type;
    }

    // `[]` is deferred without a symbol, `[N]` is deferred with the symbol `N`, and `[3]` has the
    // size 3.
    TypeSpec::Dimension dimension()
    {
        expect("[");
        TypeSpec::Dimension dimension;
        if (accept("]")) {
            dimension.deferred = true;
            return dimension;
        }
        const Token& size = next();
        // The length test comes first: seven digits make at most 9999999, which `std::stoul` can
        // hold, so the conversion cannot overflow.
        if (size.kind == Token::Integer) {
            // Sizes are bounded before anything is made of them.
            if (size.text.size() > 7 || std::stoul(size.text) > MaxArraySize)
                fail(size.line, "array size " + size.text + " exceeds " + std::to_string(MaxArraySize));
            dimension.size = static_cast<std::size_t>(std::stoul(size.text));
        } else if (size.kind == Token::Identifier) {
            dimension.deferred = true;
            dimension.symbol = size.text;
        } else {
            fail(size.line, "array size expected");
        }
        expect("]");
        return dimension;
    }

    // Annotations are optional wherever this is called: without a `[[` nothing is taken and the
    // list is empty, the same result as for `[[ ]]`.
    std::vector<Annotation> annotations()
    {
        std::vector<Annotation> list;
        if (!accept("[["))
            return list;
        if (accept("]]"))
            return list;
        do {
            Annotation annotation;
            annotation.line = peek().line;
            annotation.name = qualifiedName();
            // The parentheses are required even when there are no arguments.
            expect("(");
            annotation.arguments = arguments();
            list.push_back(std::move(annotation));
        } while (accept(","));
        expect("]]");
        return list;
    }

    /// Arguments up to and with the closing parenthesis.
    std::vector<Argument> arguments()
    {
        std::vector<Argument> list;
        if (accept(")"))
            return list;
        do {
            // Checked before the argument is parsed, so one too many costs no work.
            refuseArgumentPast(list.size());
            list.push_back(argument());
        } while (accept(","));
        expect(")");
        return list;
    }

    /// The elements of an array constructor up to and with the closing
    /// parenthesis: while each is a plain literal they are only read
    /// (`LiteralRun`); a run followed by another kind of element becomes
    /// expressions as well.
    void arrayElements(Expression& constructor)
    {
        if (accept(")"))
            return;
        LiteralRun run;
        bool literalsOnly = true;
        do {
            // The elements so far are counted in the run while it lasts, and in the arguments once
            // it has been turned into expressions.
            refuseArgumentPast(literalsOnly ? run.count : constructor.arguments.size());
            if (literalsOnly && plainLiteralAhead()) {
                if (run.count == 0) {
                    run.begin = peek().begin;
                    run.line = peek().line;
                }
                // The minus belongs to the element, so `begin` was noted ahead of it. In `-1, 2`
                // the run starts at the minus and counts two.
                accept("-");
                run.end = next().end;
                ++run.count;
                // In a `do` loop this jumps to the condition, so the comma is still taken.
                continue;
            }
            if (literalsOnly) {
                // The first other element ends the run. For `1, 2, f(x)` the two literals are
                // parsed again from the source and stored first, so the arguments keep their
                // written order.
                readLiterals(m_text, run, [&](Expression& element) {
                    constructor.arguments.push_back(Argument{std::string(), std::move(element)});
                });
                literalsOnly = false;
            }
            constructor.arguments.push_back(argument());
        } while (accept(","));
        expect(")");
        // Set only when every element was a plain literal, in which case `arguments` is empty.
        if (literalsOnly)
            constructor.literals = std::make_unique<LiteralRun>(run);
    }

    void refuseArgumentPast(std::size_t count) const
    {
        // `count` is the number already held, so exactly `MaxArguments` are allowed and the one
        // after them fails.
        if (count >= MaxArguments)
            fail(peek().line, "more than " + std::to_string(MaxArguments) + " arguments");
    }

    /// `name: expression` or `expression`.
    Argument argument()
    {
        Argument argument;
        // `::` is a token of its own, so the qualified name `a::b` is not mistaken for an argument
        // named `a`.
        if (peek().kind == Token::Identifier && isPunct(":", 1)) {
            argument.name = next().text;
            next();
        }
        argument.value = expression();
        return argument;
    }

    /// Whether the element ahead is a plain literal ended by ',' or ')',
    /// which `expression` reads without a nested level past the bound.
    bool plainLiteralAhead() const
    {
        const bool negated = isPunct("-");
        // A minus makes `expression` go one level deeper for its operand, so it counts towards the
        // depth as well as shifting the token to look at.
        const std::size_t at = negated ? 1 : 0;
        if (m_depth + at >= MaxExpressionDepth)
            return false;
        const Token& token = peek(at);
        const bool number = token.kind == Token::Integer || token.kind == Token::Float || token.kind == Token::Double;
        const bool word = token.kind == Token::Identifier && (token.text == "true" || token.text == "false");
        // A minus goes only with a number; `-true` or a negated string is left to `expression`.
        if (!number && (negated || (token.kind != Token::String && !word)))
            return false;
        // The literal has to be the whole element. Only tokens ahead are looked at, so
        // `expression` can still start from the first one.
        return isPunct(",", at + 1) || isPunct(")", at + 1);
    }

    Expression expression()
    {
        Expression expression;
        // Refers to the front of the queue and holds until that token is taken. A failed `accept`
        // takes nothing, and the branches that do take it no longer use the reference.
        const Token& token = peek();
        expression.line = token.line;
        // Nesting is bounded: every level is a frame here and in whatever
        // walks the tree afterwards.
        if (m_depth >= MaxExpressionDepth)
            fail(token.line, "expression nested deeper than " + std::to_string(MaxExpressionDepth) + " levels");
        // Its destructor lowers the depth again on every way out, returns and exceptions alike.
        const DepthLevel level(m_depth);
        if (accept("-")) {
            expression.kind = Expression::Negate;
            // `-1` becomes a `Negate` over the literal 1, so a literal's own text never has a
            // sign.
            expression.arguments.push_back(Argument{std::string(), this->expression()});
            return expression;
        }
        if (accept("(")) {
            // Parentheses leave no node of their own, but they do use up a level of depth.
            Expression inner = this->expression();
            expect(")");
            return inner;
        }
        switch (token.kind) {
        case Token::Integer:
        case Token::Float:
        case Token::Double:
        case Token::String:
            expression.kind = Expression::Literal;
            expression.literal = token.kind == Token::Integer  ? Expression::Integer
                                 : token.kind == Token::Float  ? Expression::Float
                                 : token.kind == Token::Double ? Expression::Double
                                                               : Expression::String;
            expression.text = next().text;
            return expression;
        default:
            break;
        }
        // These two arrive as identifiers, so they must be caught before the name handling below.
        if (isWord("true") || isWord("false")) {
            expression.kind = Expression::Literal;
            expression.literal = Expression::Boolean;
            expression.text = next().text;
            return expression;
        }
        if (token.kind != Token::Identifier && !isPunct("::"))
            fail(token.line, "expression expected" + found());
        const std::string name = qualifiedName();
        // `float[3](1, 2, 3)` is an array constructor. Annotations after a default value do not
        // get here by mistake, since `[[` is a different token.
        if (isPunct("[")) {
            expression.kind = Expression::ArrayConstructor;
            expression.arrayType = std::make_unique<TypeSpec>();
            expression.arrayType->name = name;
            expression.arrayType->line = expression.line;
            expression.arrayType->dimensions.push_back(dimension());
            expect("(");
            arrayElements(expression);
            return expression;
        }
        expression.text = name;
        if (accept("(")) {
            expression.kind = Expression::Call;
            expression.arguments = arguments();
            return expression;
        }
        expression.kind = Expression::Name;
        return expression;
    }

    // Also reads the fields of a struct, which have the same form.
    Parameter parameter()
    {
        Parameter parameter;
        parameter.line = peek().line;
        parameter.type = typeSpec();
        parameter.name = identifier();
        if (accept("="))
            parameter.defaultValue = expression();
        parameter.annotations = annotations();
        return parameter;
    }

    std::vector<Parameter> parameterList()
    {
        std::vector<Parameter> list;
        expect("(");
        if (accept(")"))
            return list;
        do {
            list.push_back(parameter());
        } while (accept(","));
        expect(")");
        return list;
    }

    /// The text of a body: "= ..." up to the ';' at depth 0, or a balanced
    /// "{ ... }".
    std::string body()
    {
        // A copy, because the loops below take this token and a reference to it would dangle.
        const Token first = peek();
        if (accept("=")) {
            const std::size_t begin = peek().begin;
            // Tracks open brackets of all kinds, so that only a ';' outside them ends the body.
            // `[[` and `]]` count as one each, just as the lexer pairs them.
            int depth = 0;
            for (;;) {
                const Token& token = peek();
                if (token.kind == Token::End)
                    fail(token.line, "';' expected after the body");
                if (token.kind == Token::Punct) {
                    if (token.text == "(" || token.text == "[" || token.text == "{" || token.text == "[[")
                        ++depth;
                    else if (token.text == ")" || token.text == "]" || token.text == "}" || token.text == "]]")
                        --depth;
                    else if (token.text == ";" && depth == 0)
                        break;
                }
                next();
            }
            const std::size_t end = peek().begin;
            next(); // ;
            // Spacing at the ends is made uniform: `=  a + b ;` gives `= a + b;`. What stands
            // between the first token and the ';' is kept as written, comments included.
            return "= " + trimmed(m_text.substr(begin, end - begin)) + ";";
        }
        if (isPunct("{")) {
            const std::size_t begin = first.begin;
            int depth = 0;
            // The first token taken is the opening brace, which brings the depth to 1. Braces in
            // strings and comments do not count, since the lexer never gives them as punctuation.
            for (;;) {
                const Token& token = next();
                if (token.kind == Token::End)
                    fail(first.line, "unbalanced '{'");
                if (token.kind == Token::Punct && token.text == "{")
                    ++depth;
                if (token.kind == Token::Punct && token.text == "}" && --depth == 0)
                    return m_text.substr(begin, token.end - begin);
            }
        }
        fail(first.line, "body expected" + found());
    }

    static std::string trimmed(const std::string& text)
    {
        const std::size_t first = text.find_first_not_of(" \t\r\n");
        if (first == std::string::npos)
            return std::string();
        const std::size_t last = text.find_last_not_of(" \t\r\n");
        return text.substr(first, last - first + 1);
    }

    Declaration parseDeclaration()
    {
        Declaration declaration;
        declaration.line = peek().line;
        if (isWord("export")) {
            declaration.exported = true;
            next();
        }
        if (isWord("struct")) {
            next();
            declaration.kind = Declaration::Struct;
            declaration.name = identifier();
            declaration.annotations = annotations();
            expect("{");
            while (!accept("}")) {
                Parameter field = parameter();
                expect(";");
                declaration.parameters.push_back(std::move(field));
            }
            expect(";");
            return declaration;
        }
        if (isWord("enum")) {
            next();
            declaration.kind = Declaration::Enum;
            declaration.name = identifier();
            declaration.annotations = annotations();
            expect("{");
            // A comma may follow the last value: after it the loop looks for the closing brace
            // again. Without a comma the brace must come at once.
            while (!accept("}")) {
                EnumValue value;
                value.line = peek().line;
                value.name = identifier();
                if (accept("="))
                    value.code = expression();
                value.annotations = annotations();
                declaration.values.push_back(std::move(value));
                if (!accept(",")) {
                    expect("}");
                    break;
                }
            }
            expect(";");
            return declaration;
        }
        if (isWord("annotation")) {
            next();
            declaration.kind = Declaration::AnnotationDeclaration;
            declaration.name = identifier();
            declaration.parameters = parameterList();
            declaration.annotations = annotations();
            expect(";");
            return declaration;
        }
        // Whatever is none of the forms above has to begin with a return type, so an unknown
        // keyword is read as a type name and fails later, if at all.
        declaration.returnType = typeSpec();
        // Only plain `material` makes a material; a declaration returning `material[2]` is a
        // function.
        declaration.kind = declaration.returnType.name == "material" && declaration.returnType.dimensions.empty()
                               ? Declaration::Material
                               : Declaration::Function;
        // Annotations between the type and the name belong to the return value, those after the
        // parameters to the declaration itself.
        declaration.returnAnnotations = annotations();
        declaration.name = identifier();
        declaration.parameters = parameterList();
        declaration.annotations = annotations();
        declaration.body = body();
        return declaration;
    }

    const std::string& m_text;
    /// One more level of expression nesting while it lives.
    struct DepthLevel
    {
        explicit DepthLevel(std::size_t& depth) : m_depth(depth) { ++m_depth; }
        // Not copyable, as a copy would lower the counter a second time.
        DepthLevel(const DepthLevel&) = delete;
        DepthLevel& operator=(const DepthLevel&) = delete;
        ~DepthLevel() { --m_depth; }
        std::size_t& m_depth;
    };

    // Mutable because looking ahead from the const `peek` may have to read more tokens.
    mutable Lexer m_lexer;
    /// The tokens looked at and not taken yet, and the one taken last.
    mutable std::deque<Token> m_ahead;
    Token m_taken;
    std::size_t m_depth = 0;
};

} // namespace

std::string writtenName(const TypeSpec& spec)
{
    // If both bits are set, only `uniform` is written. A deferred dimension shows its symbol, so
    // the results look like `uniform float[3]`, `float[N]` or `float[]`.
    std::string name = spec.modifiers & 2u ? "uniform " : spec.modifiers & 4u ? "varying " : "";
    name += spec.name;
    for (const TypeSpec::Dimension& dimension : spec.dimensions)
        name += "[" + (dimension.deferred ? dimension.symbol : std::to_string(dimension.size)) + "]";
    return name;
}

ParsedModule parseModule(std::string text)
{
    ParsedModule module;
    // The text is moved to its final owner before parsing, since the parser only refers to it and
    // the literal runs keep offsets into it. Changing `source` afterwards would make those runs
    // point at the wrong place.
    module.source = std::move(text);
    Parser(module.source, 0, 1).parse(module);
    return module;
}

void readLiterals(const std::string& source, const LiteralRun& run, const std::function<void(Expression&)>& each)
{
    // A fresh parser starts in the middle of the text, with the line of the run so that errors
    // name the right one. `source` must be the text in which the run was found. For `1, -2, 3` the
    // callback runs three times, in written order.
    Parser(source, run.begin, run.line).literalElements(run.count, each);
}

} // namespace rsdk::impl::mdl
