/*
 * Turns free text from a project into pieces that can stand in generated C code, and checks text
 * that is meant to be C already. The cleaning functions return changed text for one place of use
 * each: a comment, a preprocessor line, a name or a string literal. The checking functions accept
 * or refuse a text without changing it, and variableReference() and includeNames() pass on what
 * was accepted. Nearly all of them rest on isIdentifierChar(), which knows ASCII letters, digits
 * and the underscore. The word tables behind the keyword and reserved name checks are built at
 * first use and only read afterwards.
 */
#include "ctext.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

// Characters that change the direction of the text around them.
bool isBidiControl(ushort u)
{
    // All these code points lie below 0x10000, so testing single UTF-16 units is enough.
    return u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
}

// Blank-separated, as isReservedName() describes them.
const char kReservedNames[] =
    "BIG_ENDIAN BYTE_ORDER EXIT_FAILURE EXIT_SUCCESS FD_SETSIZE INT16_MAX INT16_MIN INT32_MAX INT32_MIN "
    "INT64_MAX INT64_MIN INT8_MAX INT8_MIN INTMAX_MAX INTMAX_MIN INTPTR_MAX INTPTR_MIN INT_FAST16_MAX "
    "INT_FAST16_MIN INT_FAST32_MAX INT_FAST32_MIN INT_FAST64_MAX INT_FAST64_MIN INT_FAST8_MAX INT_FAST8_MIN "
    "INT_LEAST16_MAX INT_LEAST16_MIN INT_LEAST32_MAX INT_LEAST32_MIN INT_LEAST64_MAX INT_LEAST64_MIN "
    "INT_LEAST8_MAX INT_LEAST8_MIN LITTLE_ENDIAN MB_CUR_MAX NFDBITS NULL PDP_ENDIAN PTRDIFF_MAX PTRDIFF_MIN "
    "RAND_MAX SIG_ATOMIC_MAX SIG_ATOMIC_MIN SIZE_MAX UINT16_MAX UINT32_MAX UINT64_MAX UINT8_MAX UINTMAX_MAX "
    "UINTPTR_MAX UINT_FAST16_MAX UINT_FAST32_MAX UINT_FAST64_MAX UINT_FAST8_MAX UINT_LEAST16_MAX "
    "UINT_LEAST32_MAX UINT_LEAST64_MAX UINT_LEAST8_MAX WCHAR_MAX WCHAR_MIN WCONTINUED WEXITED WINT_MAX "
    "WINT_MIN WNOHANG WNOWAIT WSTOPPED WUNTRACED a64l abort abs acos acosf acosh acoshf acoshl acosl alloca "
    "arc4random arc4random_buf arc4random_uniform asin asinf asinh asinhf asinhl asinl asm atan atan2 atan2f "
    "atan2l atanf atanh atanhf atanhl atanl atexit atof atoi atol atoll auto bcmp bcopy blkcnt_t blksize_t "
    "bool break bsearch bzero cabs cabsf cabsl cacos cacosf cacosh cacoshf cacoshl cacosl caddr_t calloc "
    "carg cargf cargl case casin casinf casinh casinhf casinhl casinl catan catanf catanh catanhf catanhl "
    "catanl cbrt cbrtf cbrtl ccos ccosf ccosh ccoshf ccoshl ccosl ceil ceilf ceilf128 ceilf32 ceilf32x "
    "ceilf64 ceilf64x ceill cexp cexpf cexpl char cimag cimagf cimagl clearenv clock_t clockid_t clog clog10 "
    "clog10f clog10l clogf clogl conj conjf conjl const continue copysign copysignf copysignf128 copysignf32 "
    "copysignf32x copysignf64 copysignf64x copysignl cos cosf cosh coshf coshl cosl cpow cpowf cpowl cproj "
    "cprojf cprojl creal crealf creall csin csinf csinh csinhf csinhl csinl csqrt csqrtf csqrtl ctan ctanf "
    "ctanh ctanhf ctanhl ctanl daddr_t default dev_t div div_t do double drand48 drand48_r drem dremf dreml "
    "ecvt ecvt_r else enum erand48 erand48_r erf erfc erfcf erfcl erff erfl execl execle execlp execv execve "
    "execvp exit exp exp10 exp10f exp10l exp2 exp2f exp2l expf expl explicit_bzero expm1 expm1f expm1l "
    "extern fabs fabsf fabsf128 fabsf32 fabsf32x fabsf64 fabsf64x fabsl false fcvt fcvt_r fd_mask fd_set "
    "fdim fdimf fdiml ffs ffsl ffsll finite finitef finitel float floor floorf floorf128 floorf32 floorf32x "
    "floorf64 floorf64x floorl fma fmaf fmaf128 fmaf32 fmaf32x fmaf64 fmaf64x fmal fmax fmaxf fmaxf128 "
    "fmaxf32 fmaxf32x fmaxf64 fmaxf64x fmaxl fmin fminf fminf128 fminf32 fminf32x fminf64 fminf64x fminl "
    "fmod fmodf fmodl for fork fprintf fputc fputc_unlocked fputs fputs_unlocked free frexp frexpf frexpl "
    "fsblkcnt_t fscanf fsfilcnt_t fsid_t fwrite fwrite_unlocked gamma gammaf gammal gcvt getenv getloadavg "
    "getsubopt gid_t goto hypot hypotf hypotl id_t if ilogb ilogbf ilogbl imaxabs index initstate "
    "initstate_r inline ino_t int int16_t int32_t int64_t int8_t int_fast16_t int_fast32_t int_fast64_t "
    "int_fast8_t int_least16_t int_least32_t int_least64_t int_least8_t intmax_t intptr_t isalnum isalpha "
    "isascii isblank iscntrl isdigit isgraph isinf isinff isinfl islower isnan isnanf isnanl isprint ispunct "
    "isspace isupper isxdigit j0 j0f j0l j1 j1f j1l jn jnf jnl jrand48 jrand48_r key_t l64a labs lcong48 "
    "lcong48_r ldexp ldexpf ldexpl ldiv ldiv_t lgamma lgamma_r lgammaf lgammaf_r lgammal lgammal_r linux "
    "llabs lldiv lldiv_t llrint llrintf llrintl llround llroundf llroundl locale_t loff_t log log10 log10f "
    "log10l log1p log1pf log1pl log2 log2f log2l logb logbf logbl logf logl long lrand48 lrand48_r lrint "
    "lrintf lrintl lround lroundf lroundl main malloc mblen mbstowcs mbtowc memccpy memchr memcmp memcpy "
    "memmove memset mkdtemp mkstemp mkstemps mktemp mode_t modf modff modfl mrand48 mrand48_r nan nanf "
    "nanf128 nanf32 nanf32x nanf64 nanf64x nanl nearbyint nearbyintf nearbyintf128 nearbyintf32 "
    "nearbyintf32x nearbyintf64 nearbyintf64x nearbyintl nextafter nextafterf nextafterl nexttoward "
    "nexttowardf nexttowardl nlink_t nrand48 nrand48_r off_t on_exit pid_t posix_memalign pow powf powl "
    "printf pselect pthread_attr_t pthread_barrier_t pthread_barrierattr_t pthread_cond_t pthread_condattr_t "
    "pthread_key_t pthread_mutex_t pthread_mutexattr_t pthread_once_t pthread_rwlock_t pthread_rwlockattr_t "
    "pthread_spinlock_t pthread_t ptrdiff_t putc putc_unlocked putchar putchar_unlocked putenv puts qecvt "
    "qecvt_r qfcvt qfcvt_r qgcvt qsort quad_t rand rand_r random random_r realloc reallocarray realpath "
    "register register_t remainder remainderf remainderl remquo remquof remquol restrict return rindex rint "
    "rintf rintf128 rintf32 rintf32x rintf64 rintf64x rintl round roundeven roundevenf roundevenf128 "
    "roundevenf32 roundevenf32x roundevenf64 roundevenf64x roundevenl roundf roundf128 roundf32 roundf32x "
    "roundf64 roundf64x roundl rpmatch scalb scalbf scalbl scalbln scalblnf scalblnl scalbn scalbnf scalbnl "
    "scanf seed48 seed48_r select setenv setstate setstate_r short signed significand significandf "
    "significandl sigset_t sin sincos sincosf sincosl sinf sinh sinhf sinhl sinl size_t sizeof snprintf "
    "sprintf sqrt sqrtf sqrtf128 sqrtf32 sqrtf32x sqrtf64 sqrtf64x sqrtl srand srand48 srand48_r srandom "
    "srandom_r sscanf ssize_t static stpcpy stpncpy strcasecmp strcasecmp_l strcat strchr strcmp strcoll "
    "strcoll_l strcpy strcspn strdup strerror strerror_l strerror_r strftime strlen strncasecmp "
    "strncasecmp_l strncat strncmp strncpy strndup strnlen strpbrk strrchr strsep strsignal strspn strstr "
    "strtod strtof strtok strtok_r strtol strtold strtoll strtoq strtoul strtoull strtouq struct strxfrm "
    "strxfrm_l suseconds_t switch system tan tanf tanh tanhf tanhl tanl tgamma tgammaf tgammal time_t "
    "timer_t toascii tolower toupper true trunc truncf truncf128 truncf32 truncf32x truncf64 truncf64x "
    "truncl typedef typeof u_char u_int u_int16_t u_int32_t u_int64_t u_int8_t u_long u_quad_t u_short uid_t "
    "uint uint16_t uint32_t uint64_t uint8_t uint_fast16_t uint_fast32_t uint_fast64_t uint_fast8_t "
    "uint_least16_t uint_least32_t uint_least64_t uint_least8_t uintmax_t uintptr_t ulong union unix "
    "unsetenv unsigned ushort valloc vfprintf vfscanf void volatile vprintf vscanf vsnprintf vsprintf "
    "vsscanf wchar_t wcstombs wctomb while y0 y0f y0l y1 y1f y1l yn ynf ynl";

} // namespace

QString CText::comment(const QString& text)
{
    // Most texts need no change: printable ASCII without "/*", "*/" or a
    // trailing backslash is returned as it is, without a copy.
    if (!text.isEmpty() && text.back() != QLatin1Char('\\')) {
        const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
        qsizetype i = 0;
        for (; i < text.size(); ++i) {
            const char16_t u = chars[i];
            // The first unit that may need a change ends the scan, and i then stays below the
            // size, which leads to the slow path.
            if (u < 0x20 || u >= 0x7f)
                break;
            if (i > 0 && ((u == '*' && chars[i - 1] == '/') || (u == '/' && chars[i - 1] == '*')))
                break;
        }
        if (i == text.size())
            return text;
    }
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (u == '\r' || u == '\n' || u == '\t' || u == 0x85 || u == 0x2028 || u == 0x2029) {
            result += QLatin1Char(' ');
            continue;
        }
        // Direction marks are dropped because they could make the generated line look different
        // from what the compiler reads.
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || isBidiControl(u))
            continue;
        // "*/" would end the comment, "/*" makes gcc warn about a nested one.
        if (c == QLatin1Char('*') && !result.isEmpty() && result.back() == QLatin1Char('/'))
            result += QLatin1Char(' ');
        else if (c == QLatin1Char('/') && !result.isEmpty() && result.back() == QLatin1Char('*'))
            result += QLatin1Char(' ');
        // The tests above look at the end of the result, not at the preceding input character. A
        // star and a slash with a dropped control character between them are therefore still
        // split.
        result += c;
    }
    // A trailing backslash would splice the next line into the comment's
    // line; harmless inside /* */, but keep the text on its own line.
    if (result.endsWith(QLatin1Char('\\')))
        result += QLatin1Char(' ');
    return result;
}

static bool isIdentifierChar(QChar c)
{
    // QChar::isLetterOrNumber() would also accept letters such as "é", so the ranges are spelled
    // out.
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// Checks the characters only. Keywords pass as well; callers that must refuse them also ask
// isCompilerWord().
bool CText::isIdentifier(const QString& text)
{
    if (text.isEmpty())
        return false;
    const ushort first = text.at(0).unicode();
    if (first >= '0' && first <= '9')
        return false;
    for (const QChar c : text) {
        if (!isIdentifierChar(c))
            return false;
    }
    return true;
}

// The words gnu99 takes for its own: the keywords (C99, the later ones gcc
// knows in every mode, the GNU ones) and the macros it predefines as 1.
static bool isCompilerWord(QStringView word)
{
    // Most words are told apart by their length and first letter alone; no
    // word is copied for the look-up.
    struct Words
    {
        std::vector<QLatin1String> list;
        // Indexed by length and first character. A word added to the list must have fewer than 16
        // characters and start with an ASCII character, or the write in the loop below leaves the
        // table.
        bool candidate[16][128] = {};
    };
    static const Words words = [] {
        Words set;
        for (const char* w :
             {"auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum",
              "extern", "float", "for", "goto", "if", "inline", "int", "long", "register", "restrict", "return",
              "short", "signed", "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned", "void",
              "volatile", "while", "_Bool", "_Complex", "_Imaginary", "_Alignas", "_Alignof", "_Atomic", "_Generic",
              "_Noreturn", "_Static_assert", "_Thread_local", "asm", "typeof", "__asm", "__asm__", "__attribute",
              "__attribute__", "__typeof", "__typeof__", "__inline", "__inline__", "__restrict", "__restrict__",
              "__volatile", "__volatile__", "__const", "__const__", "__signed", "__signed__", "__extension__",
              "__label__", "__real__", "__imag__", "__alignof", "__alignof__", "__thread", "__auto_type", "__int128",
              "linux", "unix"}) {
            set.list.emplace_back(w);
            set.candidate[std::strlen(w)][uchar(w[0])] = true;
        }
        return set;
    }();
    // "index" is refused here, as no listed word of five letters starts with "i". "count" shares
    // length and first letter with "const" and goes on to the list. The size and range tests must
    // come before the table access, which they keep within bounds.
    if (word.isEmpty() || word.size() >= 16 || word.front().unicode() > 0x7F
        || !words.candidate[word.size()][word.front().unicode()])
        return false;
    for (const QLatin1String& known : words.list) {
        if (known.size() == word.size() && word == known)
            return true;
    }
    return false;
}

// Accepts an optional "&" or "*", a name, with allowCall one argument list, and then any chain of
// ".name", "->name" and "[index]". "&table[3].entry" passes; "a + b" fails at the blank after "a".
// The text is read once from left to right, with i at the next unread character.
bool CText::isVariableReference(const QString& text, bool allowCall)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    // Moves the position past a run of identifier characters and tells whether that run is a
    // usable name. The position moves on failure too, so the callers give up at once.
    auto identifierAt = [&](qsizetype& at) {
        const qsizetype start = at;
        while (at < n && isIdentifierChar(t.at(at)))
            ++at;
        return at > start && !t.at(start).isDigit() && !isCompilerWord(QStringView(t).mid(start, at - start));
    };
    // An identifier or number between brackets or parentheses.
    auto isOperand = [](const QString& word) {
        // Expressions are not operands: "[i]" and "[0x10]" pass, "[i+1]" does not.
        return (isIdentifier(word) && !isCompilerWord(word)) || isUnsignedLiteral(word);
    };
    if (i < n && (t.at(i) == QLatin1Char('&') || t.at(i) == QLatin1Char('*')))
        ++i;
    if (!identifierAt(i))
        return false;
    // A call is possible only directly after the first name. "get(1).x" passes with allowCall,
    // while "a.get(1)" fails in the loop below.
    if (allowCall && i < n && t.at(i) == QLatin1Char('(')) {
        // The first closing parenthesis ends the list. A nested call such as "f(g(1))" leaves
        // "g(1" as its argument, which is not an operand.
        const qsizetype close = t.indexOf(QLatin1Char(')'), i + 1);
        if (close < 0)
            return false;
        const QString arguments = t.mid(i + 1, close - i - 1).trimmed();
        if (!arguments.isEmpty()) {
            // Empty parts are kept by split(), so "f(1,)" is refused for its empty second
            // argument.
            for (const QString& argument : arguments.split(QLatin1Char(','))) {
                const QString a = argument.trimmed();
                if (!isOperand(a))
                    return false;
            }
        }
        i = close + 1;
    }
    while (i < n) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('.')) {
            ++i;
            if (!identifierAt(i))
                return false;
        } else if (c == QLatin1Char('-') && i + 1 < n && t.at(i + 1) == QLatin1Char('>')) {
            i += 2;
            if (!identifierAt(i))
                return false;
        } else if (c == QLatin1Char('[')) {
            // As with the parentheses, the first closing bracket counts, so "a[b[1]]" is refused.
            const qsizetype close = t.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                return false;
            const QString index = t.mid(i + 1, close - i - 1).trimmed();
            if (!isOperand(index))
                return false;
            i = close + 1;
        } else {
            return false;
        }
    }
    return true;
}

// Returns the trimmed reference, or an empty string for a text that isVariableReference() refuses.
QString CText::variableReference(const QString& text, bool allowCall)
{
    // Most names are a plain identifier, taken as they are after one pass.
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isIdentifierChar(text.at(i)))
        ++i;
    // An empty text also has i == n; the test for n > 0 keeps front() from being called on it.
    if (i == n && n > 0 && !text.front().isDigit() && !isCompilerWord(text))
        return text;
    return isVariableReference(text, allowCall) ? text.trimmed() : QString();
}

// Accepts relative names such as "sub/my-types.h". A leading slash, blanks, quotes, angle brackets
// and backslashes are refused, so the name cannot end the #include text early.
bool CText::isIncludeName(const QString& text)
{
    if (text.isEmpty() || text.startsWith(QLatin1Char('/')))
        return false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (!isIdentifierChar(c) && u != '-' && u != '.' && u != '/' && u != '+')
            return false;
    }
    return true;
}

// Order and duplicates are kept. The refused names are appended to what the caller's list already
// holds; a null pointer drops them.
QStringList CText::includeNames(const QString& list, QStringList* refused)
{
    QStringList names;
    for (const QString& name : list.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (isIncludeName(name))
            names << name;
        else if (refused)
            *refused << name;
    }
    return names;
}

// Replaces characters one by one, so the length stays the same except for the prefix: "3-way"
// becomes "_3_way". Different texts can end up as the same name, as "a-b" and "a b" both do.
QString CText::identifier(const QString& text)
{
    if (isIdentifier(text))
        return text;
    if (text.isEmpty())
        return QStringLiteral("_");
    QString result;
    // One more for the underscore that a leading digit needs.
    result.reserve(text.size() + 1);
    for (const QChar c : text)
        result += isIdentifierChar(c) ? c : QLatin1Char('_');
    const ushort first = result.at(0).unicode();
    if (first >= '0' && first <= '9')
        result.prepend(QLatin1Char('_'));
    return result;
}

// Makes a text fit on one preprocessor line. Line breaks become blanks, tabs stay, other control
// characters are dropped, and "//" is split like the comment marks because it would hide the rest
// of the line.
QString CText::directiveText(const QString& text)
{
    auto plain = [](QChar c) {
        const char16_t u = c.unicode();
        // Slashes, stars and backslashes are harmless alone, but finding them here sends the text
        // to the slower loop that looks at their neighbours.
        return u >= 0x20 && u < 0x7F && u != '/' && u != '*' && u != '\\';
    };
    if (std::all_of(text.cbegin(), text.cend(), plain))
        return text;
    QString result;
    result.reserve(text.size() + 4);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\r' || u == '\n' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029) {
            result += QLatin1Char(' ');
            continue;
        }
        if ((u < 0x20 && u != '\t') || (u >= 0x7F && u <= 0x9F) || isBidiControl(u))
            continue;
        if (!result.isEmpty()) {
            const char16_t previous = result.back().unicode();
            if ((previous == '/' && (u == '*' || u == '/')) || (previous == '*' && u == '/'))
                result += QLatin1Char(' ');
        }
        result += c;
    }
    // A backslash at the end would continue the directive on the next line.
    for (;;) {
        const QString::size_type end = result.size();
        while (!result.isEmpty() && result.back().isSpace())
            result.chop(1);
        while (!result.isEmpty() && result.back() == QLatin1Char('\\'))
            result.chop(1);
        if (result.size() == end)
            break;
    }
    return result;
}

// Copies the name, for callers that keep it longer than the text it came from.
QString CText::referencedName(const QString& text)
{
    return referencedNameView(text).toString();
}

// Finds the name at the start of a reference: "&table[3].entry" gives "table". What follows the
// name is not checked. The result points into the caller's text and is valid only as long as that
// text is.
QStringView CText::referencedNameView(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype start = 0;
    if (start < t.size() && (t.at(start) == QLatin1Char('&') || t.at(start) == QLatin1Char('*')))
        ++start;
    qsizetype end = start;
    while (end < t.size() && isIdentifierChar(t.at(end)))
        ++end;
    // Covers an empty text, a lone "&" or "*", a blank after one of them, and a number.
    if (end == start || t.at(start).isDigit())
        return QStringView();
    return t.mid(start, end - start);
}

// Tells whether a name is in kReservedNames. The comparison is exact, including upper and lower
// case.
bool CText::isReservedName(QStringView name)
{
    // Views into the list: nothing is copied, so the first look-up of a
    // process costs little more than the others.
    static const std::unordered_set<std::string_view> names = [] {
        // The views stay valid because the list is a constant with static lifetime.
        std::unordered_set<std::string_view> words;
        words.reserve(1024);
        const std::string_view all(kReservedNames);
        // Cuts the list at its blanks. Its lines are joined by the compiler, so each line but the
        // last must end in a blank, or two words become one that matches neither.
        for (size_t at = 0; at < all.size();) {
            size_t end = all.find(' ', at);
            if (end == std::string_view::npos)
                end = all.size();
            if (end > at)
                words.insert(all.substr(at, end - at));
            at = end + 1;
        }
        return words;
    }();
    // Every word is ASCII and shorter than this.
    constexpr qsizetype kLongest = 32;
    // A longer name cannot be in the list, and the test keeps the copy below within the buffer. A
    // listed word of 32 characters or more would need a larger limit, or it would not be found.
    if (name.isEmpty() || name.size() >= kLongest)
        return false;
    char bytes[kLongest];
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        // A character outside printable ASCII rules out a match, and it would lose bits in the
        // conversion to char.
        if (u < 0x21 || u > 0x7E)
            return false;
        bytes[i] = char(u);
    }
    return names.count(std::string_view(bytes, size_t(name.size()))) != 0;
}

// Makes a readable name that is not reserved. "Motor speed (rpm)" becomes "Motor_speed_rpm" and
// "index" becomes "index_". Unlike identifier(), it turns a whole run of other characters into one
// underscore. It does not make names unique: "a b" and "a-b" both give "a_b".
QString CText::madeIdentifier(const QString& text)
{
    // A text of identifier characters only keeps them all (and is shared,
    // not copied).
    const bool clean = std::all_of(text.cbegin(), text.cend(), isIdentifierChar);
    QString result;
    if (clean) {
        result = text;
    } else {
        result.reserve(text.size() + 3);
        // Set while characters are being skipped. The underscore is written only when a usable
        // character follows, so runs at the start and the end leave no trace.
        bool gap = false;
        for (const QChar c : text) {
            if (!isIdentifierChar(c)) {
                gap = true;
                continue;
            }
            if (gap && !result.isEmpty()) {
                gap = false;
                // An underscore next to the gap already separates the parts, so "a_ b" and "a _b"
                // both give "a_b".
                if (result.back() != QLatin1Char('_'))
                    result += QLatin1Char('_');
                if (c == QLatin1Char('_'))
                    continue;
            }
            gap = false;
            result += c;
        }
    }
    // Reached for an empty text and for one without a single usable character.
    if (result.isEmpty())
        return QStringLiteral("v");
    // A name must not start with a digit, and C reserves names that start with two underscores or
    // with an underscore and a capital. "3rd" becomes "v_3rd", "_Max" becomes "v_Max", and "_x"
    // stays.
    const ushort first = result.at(0).unicode();
    if (first >= '0' && first <= '9')
        result.prepend(QStringLiteral("v_"));
    else if (first == '_' && result.size() > 1
             && (result.at(1) == QLatin1Char('_') || (result.at(1) >= QLatin1Char('A') && result.at(1) <= QLatin1Char('Z'))))
        result.prepend(QLatin1Char('v'));
    // Has to come last, as it must judge the name in its final form.
    if (isReservedName(result))
        result += QLatin1Char('_');
    return result;
}

// Accepts a text that can stand in front of or behind a declared name without ending the
// declaration: no statement or block marks, no initializer, no comment, no directive and no line
// break. Parentheses and quotes are allowed, and an empty text passes.
bool CText::isSpecifier(const QString& text)
{
    if (text.contains(QLatin1String("/*")) || text.contains(QLatin1String("*/")) || text.contains(QLatin1String("//")))
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 || isBidiControl(u) || u == ';'
            || u == '{' || u == '}' || u == '=' || u == '#' || u == '\\')
            return false;
    }
    return true;
}

// Gives the inside of a C string literal; the quotes around it are left to the caller. The text is
// escaped byte by byte as UTF-8, so "é" becomes "\303\251".
QString CText::stringLiteral(const QString& text)
{
    QString result;
    const QByteArray utf8 = text.toUtf8();
    result.reserve(utf8.size());
    for (const char ch : utf8) {
        const unsigned char b = static_cast<unsigned char>(ch);
        switch (b) {
        case '\\': result += QStringLiteral("\\\\"); break;
        case '"': result += QStringLiteral("\\\""); break;
        case '\n': result += QStringLiteral("\\n"); break;
        case '\r': result += QStringLiteral("\\r"); break;
        case '\t': result += QStringLiteral("\\t"); break;
        case '?': result += QStringLiteral("\\?"); break; // no trigraphs
        default:
            // Always three octal digits, so a digit that follows stays a
            // character of its own.
            if (b < 0x20 || b >= 0x7f)
                result += QStringLiteral("\\%1").arg(b, 3, 8, QLatin1Char('0'));
            else
                result += QLatin1Char(ch);
        }
    }
    return result;
}

// Accepts decimal, octal and hexadecimal constants with at most one "u" or "U" at the end: "0x1Fu"
// passes, "10L" and a lone "u" do not.
bool CText::isUnsignedLiteral(const QString& text)
{
    QString t = text;
    if (t.endsWith(QLatin1Char('u')) || t.endsWith(QLatin1Char('U')))
        t.chop(1);
    if (t.isEmpty())
        return false;
    bool ok = false;
    // Base 0 reads the prefix as C does, so "08" fails as an invalid octal number. A value beyond
    // 64 bits fails as well.
    t.toULongLong(&ok, 0);
    if (!ok)
        return false;
    // toULongLong accepts blanks and a sign; a C constant does not.
    for (const QChar c : t) {
        const ushort u = c.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')
                || u == 'x' || u == 'X';
        if (!hex)
            return false;
    }
    return true;
}

// Reads a number with the C prefixes: "0x10" gives 16 and "010" gives 8. A failure gives 0, so a
// caller that must tell it from a real zero has to pass ok.
quint64 CText::toUnsigned(const QString& text, bool* ok)
{
    bool converted = false;
    const quint64 value = text.trimmed().toULongLong(&converted, 0);
    if (ok)
        *ok = converted;
    return converted ? value : 0;
}

// Works like toUnsigned(), with a sign allowed. A value outside the signed 64-bit range counts as
// a failure and gives 0.
qint64 CText::toSigned(const QString& text, bool* ok)
{
    bool converted = false;
    const qint64 value = text.trimmed().toLongLong(&converted, 0);
    if (ok)
        *ok = converted;
    return converted ? value : 0;
}
