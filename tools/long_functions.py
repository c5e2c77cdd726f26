#!/usr/bin/env python3
"""Lists the C and C++ functions of the tree that have N lines or more.

    python3 tools/long_functions.py [--min N] [PATH ...]

A function is counted from the first line of its header (template line and
return type included) to its closing brace; lambdas and local classes count
towards the function that holds them. PATHs are files or folders (default:
ozl libs platform tools bench tests under the checkout); generated folders
(build*, *_autogen) are left out. Prints "lines path:line name", longest
first, and ends with 1 when it found any.
"""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = ('.c', '.cc', '.cpp', '.cxx', '.h', '.hh', '.hpp')
DEFAULT_PATHS = ('ozl', 'libs', 'platform', 'tools', 'bench', 'tests')

RAW_STRING = re.compile(r'R"([^ ()\\\t\n]{0,16})\(')
# Lines that end a declaration although no ';' or brace does: access labels,
# Q_OBJECT and macro calls such as Q_DECLARE_METATYPE(...) or QTEST_MAIN(...).
LABEL_LINE = re.compile(r'^\s*((public|protected|private)(\s+(slots|Q_SLOTS))?|signals|Q_SIGNALS)\s*:(?!:)')
MACRO_LINE = re.compile(r'^\s*[A-Z][A-Z0-9_]*(\s*\(.*\))?\s*$')
CONTAINER = re.compile(r'(\bnamespace\b[^()]*|\bextern\s*|\b(class|struct|union|enum)\b[^(){};=]*)$')


def blank(text):
    """The text with comments, literals and preprocessor lines replaced by
    spaces; line breaks are kept so that positions keep their lines."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == '#' or (line_start and c in ' \t' and text[i:].lstrip(' \t').startswith('#')):
            # A preprocessor line, with its continuations.
            j = i
            while j < n:
                k = text.find('\n', j)
                if k < 0:
                    k = n
                if text[j:k].rstrip().endswith('\\') and k < n:
                    j = k + 1
                    continue
                break
            out.append(re.sub(r'[^\n]', ' ', text[i:k]))
            i = k
            continue
        if c == '/' and text.startswith('//', i):
            k = text.find('\n', i)
            k = n if k < 0 else k
            out.append(' ' * (k - i))
            i = k
            continue
        if c == '/' and text.startswith('/*', i):
            k = text.find('*/', i + 2)
            k = n if k < 0 else k + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:k]))
            i = k
            line_start = False
            continue
        raw = RAW_STRING.match(text, i) if c == 'R' and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')) else None
        if raw:
            end = ')' + raw.group(1) + '"'
            k = text.find(end, raw.end())
            k = n if k < 0 else k + len(end)
            out.append(re.sub(r'[^\n]', ' ', text[i:k]))
            i = k
            line_start = False
            continue
        if c in '"\'':
            if c == "'" and i > 0 and text[i - 1].isalnum():
                # A digit separator (1'000).
                out.append(' ')
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            k = min(j + 1, n)
            out.append(c + ' ' * (k - i - 2) + c if k - i >= 2 else ' ')
            i = k
            line_start = False
            continue
        out.append(c)
        if c == '\n':
            line_start = True
        elif c not in ' \t':
            line_start = False
        i += 1
    return ''.join(out)


def header_start(text, begin, end):
    """The offset where the declaration in text[begin:end] starts: past the
    access labels and macro lines in front of it, at its first non-blank."""
    lines = text[begin:end].split('\n')
    offset = begin
    start = None
    for line in lines[:-1]:
        if LABEL_LINE.match(line) or MACRO_LINE.match(line) or not line.strip():
            start = None
        elif start is None:
            start = offset
        offset += len(line) + 1
    last = lines[-1]
    if start is None:
        start = offset + (len(last) - len(last.lstrip())) if last.strip() else offset
    return start


def function_name(header):
    """The qualified name in front of the parameter list of a header."""
    angles = 0
    for i, c in enumerate(header):
        if c == '<':
            angles += 1
        elif c == '>':
            angles = max(0, angles - 1)
        elif c == '(' and angles == 0:
            m = re.search(r'((?:[A-Za-z_]\w*\s*::\s*)*~?[A-Za-z_]\w*(?:\s*operator\s*\S+)?)\s*$', header[:i])
            return re.sub(r'\s+', '', m.group(1)) if m else '?'
    return '?'


def is_function_header(header):
    """Whether the text before a '{' at namespace or class level ends like a
    function header: a parameter list, then qualifiers, a trailing return
    type or a member initializer list."""
    h = header.strip()
    if '(' not in h:
        return False
    if CONTAINER.search(h):
        return False
    # '= {' and 'x = f(...) {' are initializers; '= default' has no body.
    depth = 0
    for c in h:
        if c in '([<':
            depth += 1
        elif c in ')]>':
            depth -= 1
        elif c == '=' and depth == 0:
            return bool(re.search(r'\boperator\s*[=!<>+\-*/%&|^]*=?\s*\(', h))
    return True


def scan(path, text, minimum, found):
    code = blank(text)
    line_of = []
    line = 1
    for c in code:
        line_of.append(line)
        if c == '\n':
            line += 1
    # Scopes: 'c' a container (namespace, class, extern "C"), 'f' a function
    # body, 'b' any other brace.
    stack = []
    boundary = 0  # where the text of the next declaration begins
    i, n = 0, len(code)
    while i < n:
        c = code[i]
        inside_function = any(s[0] == 'f' or s[0] == 'b' for s in stack)
        if c == ';' and not inside_function:
            boundary = i + 1
        elif c == '{':
            if inside_function:
                stack.append(('b', i, None, None))
            else:
                header = code[boundary:i]
                if is_function_header(header):
                    # A member initialized with braces in an initializer list
                    # belongs to the header: skip to the body.
                    if re.search(r'\)\s*(const\s*)?(noexcept\s*)?:(?!:)', header) and re.search(r'[\w>]\s*$', header):
                        depth = 0
                        j = i
                        while j < n:
                            if code[j] == '{':
                                depth += 1
                            elif code[j] == '}':
                                depth -= 1
                                if depth == 0:
                                    break
                            j += 1
                        i = j + 1
                        continue
                    start = header_start(code, boundary, i)
                    stack.append(('f', i, start, function_name(code[start:i])))
                elif CONTAINER.search(header.strip()) or header.strip() == '':
                    stack.append(('c', i, None, None))
                    boundary = i + 1
                else:
                    stack.append(('b', i, None, None))
        elif c == '}':
            if stack:
                kind, _, start, name = stack.pop()
                if kind == 'f':
                    lines = line_of[i] - line_of[start] + 1
                    if lines >= minimum:
                        found.append((lines, path, line_of[start], name))
                if not any(s[0] in 'fb' for s in stack):
                    boundary = i + 1
        i += 1


def sources(paths):
    for top in paths:
        if os.path.isfile(top):
            yield top
            continue
        for folder, dirs, files in os.walk(top):
            dirs[:] = sorted(d for d in dirs if not d.startswith('build') and not d.endswith('_autogen')
                             and not d.startswith('.'))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(folder, name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--min', type=int, default=150, help='lines from which a function is listed (150)')
    parser.add_argument('paths', nargs='*')
    args = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    paths = args.paths or [os.path.join(root, p) for p in DEFAULT_PATHS if os.path.isdir(os.path.join(root, p))]
    found = []
    for path in sources(paths):
        with open(path, encoding='utf-8', errors='replace') as f:
            scan(os.path.relpath(path, root) if not args.paths else path, f.read(), args.min, found)
    for lines, path, line, name in sorted(found, key=lambda f: (-f[0], f[1], f[2])):
        print(f'{lines:5d} {path}:{line} {name}')
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
