#include "platform/posix/wql/Wql.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

CWqlProvider::~CWqlProvider() = default;

namespace {

char16_t Fold(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 32);
    return c;
}

bool Same(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return Fold(x) == Fold(y);
           });
}

std::string Narrow(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Thrown while reading or running a query: a form outside the subset, or an invalid query.
struct Refusal {
    std::string reason;
    bool unsupported;
};

[[noreturn]] void Unsupported(const std::string& reason) { throw Refusal{reason, true}; }
[[noreturn]] void Invalid(const std::string& reason) { throw Refusal{reason, false}; }

struct Token {
    enum Kind { End, Word, Text, Number, Symbol } kind = End;
    std::u16string text;
};

std::vector<Token> Tokenize(std::u16string_view query)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    auto isWord = [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    };
    while (i < query.size()) {
        const char16_t c = query[i];
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            ++i;
        } else if (c == u'\'' || c == u'"') {
            Token token{Token::Text, {}};
            for (++i; i < query.size() && query[i] != c; ++i) {
                if (query[i] == u'\\' && i + 1 < query.size())
                    ++i;
                token.text += query[i];
            }
            if (i >= query.size())
                Invalid("text without closing quote");
            ++i;
            tokens.push_back(std::move(token));
        } else if ((c >= u'0' && c <= u'9') || (c == u'-' && i + 1 < query.size() && query[i + 1] >= u'0' &&
                                                 query[i + 1] <= u'9')) {
            Token token{Token::Number, std::u16string(1, c)};
            for (++i; i < query.size() && query[i] >= u'0' && query[i] <= u'9'; ++i)
                token.text += query[i];
            if (i < query.size() && (isWord(query[i]) || query[i] == u'.'))
                Unsupported("number \"" + Narrow(token.text) + "\" that is not a whole decimal");
            tokens.push_back(std::move(token));
        } else if (isWord(c)) {
            Token token{Token::Word, {}};
            for (; i < query.size() && isWord(query[i]); ++i)
                token.text += query[i];
            tokens.push_back(std::move(token));
        } else {
            Token token{Token::Symbol, std::u16string(1, c)};
            ++i;
            if (i < query.size() && ((c == u'<' && (query[i] == u'>' || query[i] == u'=')) ||
                                     (c == u'>' && query[i] == u'=') || (c == u'!' && query[i] == u'='))) {
                token.text += query[i++];
            }
            tokens.push_back(std::move(token));
        }
    }
    tokens.push_back(Token{});
    return tokens;
}

struct Literal {
    enum Kind { Text, Number, Boolean, Null } kind = Null;
    std::u16string text;
    long long number = 0;
};

// Deeper conditions are refused: parsing, evaluating and freeing them recurse once a level.
constexpr int kMaxConditionDepth = 100;

struct Condition {
    enum Kind { And, Or, Not, Equal, NotEqual, Like, IsNull } kind = And;
    int depth = 1;  // of the tree below and with this node
    std::unique_ptr<Condition> left, right;
    std::u16string property;
    Literal literal;
};

struct Query {
    bool all = false;
    std::vector<std::u16string> properties;
    std::u16string className;
    std::unique_ptr<Condition> where;
};

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    Query Parse()
    {
        Query query;
        if (IsWord(u"ASSOCIATORS") || IsWord(u"REFERENCES"))
            Unsupported(Narrow(Peek().text) + " OF queries");
        ExpectWord(u"SELECT");
        if (IsSymbol(u"*")) {
            Next();
            query.all = true;
        } else {
            query.properties.push_back(Name("a property"));
            while (IsSymbol(u",")) {
                Next();
                query.properties.push_back(Name("a property"));
            }
        }
        ExpectWord(u"FROM");
        query.className = Name("a class");
        if (IsWord(u"WHERE")) {
            Next();
            query.where = Or();
        }
        if (Peek().kind != Token::End)
            Unsupported("\"" + Narrow(Peek().text) + "\" after the query");
        return query;
    }

private:
    const Token& Peek() const { return m_tokens[m_pos]; }
    Token Next() { return m_tokens[m_pos < m_tokens.size() - 1 ? m_pos++ : m_pos]; }
    bool IsWord(std::u16string_view word) const { return Peek().kind == Token::Word && Same(Peek().text, word); }
    bool IsSymbol(std::u16string_view symbol) const { return Peek().kind == Token::Symbol && Peek().text == symbol; }

    void ExpectWord(std::u16string_view word)
    {
        if (!IsWord(word))
            Unsupported("expected " + Narrow(word) + " at \"" + Narrow(Peek().text) + "\"");
        Next();
    }

    std::u16string Name(const char* what)
    {
        static const char16_t* const kReserved[] = {u"SELECT", u"FROM", u"WHERE", u"AND", u"OR", u"NOT",
                                                    u"LIKE", u"IS", u"NULL", u"ISA", u"TRUE", u"FALSE"};
        if (Peek().kind != Token::Word || std::any_of(std::begin(kReserved), std::end(kReserved),
                                                      [&](const char16_t* word) { return IsWord(word); }))
            Unsupported(std::string("expected ") + what + " at \"" + Narrow(Peek().text) + "\"");
        return Next().text;
    }

    std::unique_ptr<Condition> Binary(Condition::Kind kind, std::unique_ptr<Condition> left,
                                      std::unique_ptr<Condition> right)
    {
        auto node = std::make_unique<Condition>();
        node->kind = kind;
        node->depth = 1 + std::max(left ? left->depth : 0, right ? right->depth : 0);
        if (node->depth > kMaxConditionDepth)
            TooDeep();
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    std::unique_ptr<Condition> Or()
    {
        auto left = And();
        while (IsWord(u"OR")) {
            Next();
            left = Binary(Condition::Or, std::move(left), And());
        }
        return left;
    }

    std::unique_ptr<Condition> And()
    {
        auto left = Factor();
        while (IsWord(u"AND")) {
            Next();
            left = Binary(Condition::And, std::move(left), Factor());
        }
        return left;
    }

    [[noreturn]] static void TooDeep()
    {
        Unsupported("conditions nested deeper than " + std::to_string(kMaxConditionDepth) + " levels");
    }

    std::unique_ptr<Condition> Factor()
    {
        if (IsWord(u"NOT") || IsSymbol(u"(")) {
            if (++m_nesting > kMaxConditionDepth)
                TooDeep();
            std::unique_ptr<Condition> nested;
            if (IsWord(u"NOT")) {
                Next();
                nested = Binary(Condition::Not, Factor(), nullptr);
            } else {
                Next();
                nested = Or();
                if (!IsSymbol(u")"))
                    Unsupported("expected \")\" at \"" + Narrow(Peek().text) + "\"");
                Next();
            }
            --m_nesting;
            return nested;
        }
        auto node = std::make_unique<Condition>();
        node->property = Name("a property");
        if (IsWord(u"IS")) {
            Next();
            bool negated = false;
            if (IsWord(u"NOT")) {
                Next();
                negated = true;
            }
            ExpectWord(u"NULL");
            node->kind = Condition::IsNull;
            return negated ? Binary(Condition::Not, std::move(node), nullptr) : std::move(node);
        }
        bool negatedLike = false;
        if (IsWord(u"NOT")) {
            Next();
            negatedLike = true;
            if (!IsWord(u"LIKE"))
                Unsupported("NOT after a property, other than NOT LIKE");
        }
        if (IsWord(u"LIKE")) {
            Next();
            if (Peek().kind != Token::Text)
                Invalid("LIKE without a text pattern");
            node->kind = Condition::Like;
            node->literal = Literal{Literal::Text, Next().text, 0};
            if (node->literal.text.find(u'[') != std::u16string::npos)
                Unsupported("LIKE pattern with a [set]");
            return negatedLike ? Binary(Condition::Not, std::move(node), nullptr) : std::move(node);
        }
        if (IsSymbol(u"="))
            node->kind = Condition::Equal;
        else if (IsSymbol(u"<>") || IsSymbol(u"!="))
            node->kind = Condition::NotEqual;
        else
            Unsupported("operator \"" + Narrow(Peek().text) + "\"");
        Next();
        node->literal = ReadLiteral();
        return node;
    }

    Literal ReadLiteral()
    {
        const Token token = Next();
        if (token.kind == Token::Text)
            return Literal{Literal::Text, token.text, 0};
        if (token.kind == Token::Number) {
            const std::string digits = Narrow(token.text);
            if (digits.size() > 18)
                Unsupported("number " + digits + " beyond 64 bits");
            return Literal{Literal::Number, token.text, std::stoll(digits)};
        }
        if (token.kind == Token::Word && Same(token.text, u"NULL"))
            return Literal{Literal::Null, {}, 0};
        if (token.kind == Token::Word && (Same(token.text, u"TRUE") || Same(token.text, u"FALSE")))
            return Literal{Literal::Boolean, token.text, Same(token.text, u"TRUE") ? 1 : 0};
        Unsupported("comparison with \"" + Narrow(token.text) + "\"");
    }

    std::vector<Token> m_tokens;
    std::size_t m_pos = 0;
    int m_nesting = 0;  // NOTs and parentheses open at this point
};

bool IsNullValue(const CWmiValue& value) { return value.type == CWmiValue::kNull || value.type == CWmiValue::kEmpty; }

bool IsIntegerType(std::uint16_t type)
{
    switch (type) {
    case CWmiValue::kI1: case CWmiValue::kI2: case CWmiValue::kI4: case CWmiValue::kI8:
    case CWmiValue::kUI1: case CWmiValue::kUI2: case CWmiValue::kUI4: case CWmiValue::kUI8:
    case CWmiValue::kInt: case CWmiValue::kUInt:
        return true;
    default:
        return false;
    }
}

// % any run of characters, _ one character; ignoring case.
bool Like(std::u16string_view text, std::u16string_view pattern)
{
    std::size_t t = 0, p = 0, starP = std::u16string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'_' || (pattern[p] != u'%' && Fold(pattern[p]) == Fold(text[t])))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'%') {
            starP = p++;
            starT = t;
        } else if (starP != std::u16string_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

const CWmiValue* Find(const CWqlInstance& instance, std::u16string_view name)
{
    for (const auto& [property, value] : instance) {
        if (Same(property, name))
            return &value;
    }
    return nullptr;
}

bool Equal(const CWmiValue& value, const Literal& literal, const std::u16string& property)
{
    if (value.isArray)
        Unsupported("comparison of the array property " + Narrow(property));
    if (value.type == CWmiValue::kBstr) {
        if (literal.kind == Literal::Boolean)
            Unsupported("boolean comparison of the text property " + Narrow(property));
        return Same(value.text, literal.text);
    }
    if (IsIntegerType(value.type)) {
        long long number = literal.number;
        if (literal.kind == Literal::Text) {
            try {
                std::size_t used = 0;
                number = std::stoll(Narrow(literal.text), &used);
                if (used != literal.text.size() || literal.text.empty())
                    throw std::invalid_argument("");
            } catch (const std::exception&) {
                Invalid("text compared with the number property " + Narrow(property));
            }
        } else if (literal.kind == Literal::Boolean) {
            Unsupported("boolean comparison of the number property " + Narrow(property));
        }
        // Unsigned 32-bit values are held in the signed form WMI delivers them in.
        if (value.type == CWmiValue::kI4 && number > 2147483647LL && number <= 4294967295LL)
            number = static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
        return value.integer == number;
    }
    if (value.type == CWmiValue::kBool) {
        if (literal.kind != Literal::Boolean && literal.kind != Literal::Number)
            Invalid("text compared with the boolean property " + Narrow(property));
        return (value.integer != 0) == (literal.number != 0);
    }
    Unsupported("comparison of the property " + Narrow(property) + " of its type");
}

bool Evaluate(const Condition& condition, const CWqlInstance& instance)
{
    switch (condition.kind) {
    case Condition::And:
        return Evaluate(*condition.left, instance) && Evaluate(*condition.right, instance);
    case Condition::Or:
        return Evaluate(*condition.left, instance) || Evaluate(*condition.right, instance);
    case Condition::Not:
        return !Evaluate(*condition.left, instance);
    default:
        break;
    }
    const CWmiValue* value = Find(instance, condition.property);
    if (!value)
        Invalid("the class has no property " + Narrow(condition.property));
    const bool isNull = IsNullValue(*value);
    switch (condition.kind) {
    case Condition::IsNull:
        return isNull;
    case Condition::Like:
        if (isNull)
            return false;
        if (value->isArray || value->type != CWmiValue::kBstr)
            Unsupported("LIKE on the property " + Narrow(condition.property) + ", which is not text");
        return Like(value->text, condition.literal.text);
    case Condition::Equal:
    case Condition::NotEqual:
        if (condition.literal.kind == Literal::Null)
            return condition.kind == Condition::Equal ? isNull : !isNull;
        if (isNull)
            return false;
        return Equal(*value, condition.literal, condition.property) == (condition.kind == Condition::Equal);
    default:
        return false;
    }
}

// Every property a condition names, so that an empty class still checks nothing and a class with
// instances checks all of them once.
void Properties(const Condition& condition, std::vector<std::u16string>& names)
{
    if (condition.left)
        Properties(*condition.left, names);
    if (condition.right)
        Properties(*condition.right, names);
    if (!condition.property.empty())
        names.push_back(condition.property);
}

} // namespace

CWqlResult ExecuteWql(const std::u16string& text, const CWqlProvider& provider)
{
    CWqlResult result;
    try {
        const Query query = Parser(Tokenize(text)).Parse();
        const std::vector<CWqlInstance>* instances = provider.Instances(query.className);
        if (!instances || instances->empty())
            return result;
        const CWqlInstance& first = instances->front();
        std::vector<std::u16string> named = query.properties;
        if (query.where)
            Properties(*query.where, named);
        for (const std::u16string& name : named) {
            if (!Find(first, name))
                Invalid("the class " + Narrow(query.className) + " has no property " + Narrow(name));
        }
        for (const CWqlInstance& instance : *instances) {
            if (query.where && !Evaluate(*query.where, instance))
                continue;
            CWqlInstance row;
            for (const auto& property : instance) {
                const bool wanted = query.all || std::any_of(query.properties.begin(), query.properties.end(),
                                                             [&](const std::u16string& p) { return Same(p, property.first); });
                if (wanted)
                    row.push_back(property);
            }
            std::stable_sort(row.begin(), row.end(), [](const auto& a, const auto& b) {
                return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                                    [](char16_t x, char16_t y) { return Fold(x) < Fold(y); });
            });
            result.rows.push_back(std::move(row));
        }
    } catch (const Refusal& refusal) {
        result = CWqlResult{};
        result.status = CWqlResult::kInvalidQuery;
        result.reason = refusal.reason;
        result.unsupported = refusal.unsupported;
    }
    return result;
}

bool WqlSameName(std::u16string_view a, std::u16string_view b) { return Same(a, b); }
