"""Generates the C++ message classes of one schema file for the serix runtime."""

import math
import os
import re

from schema_parser import Message

RUNTIME = '::zentrik::serix'
# The runtime build linked into libquillora_native (serix_quillora_version).
QUILLORA_RUNTIME_VERSION = 3003000
INTERNAL = RUNTIME + '::internal'
WFL = INTERNAL + '::WireFormatLite'
# The readers of varints: each accepts exactly the varints of at most ten
# bytes, whatever it makes of the value, so a check passes them over alike.
VARINT_READERS = frozenset(
    ['Int32', 'Int64', 'UInt32', 'UInt64', 'SInt32', 'SInt64', 'Bool', 'Enum'])

# kind: (C++ type, wire type, WireFormatLite name, fixed value size or None)
SCALARS = {
    'int32': ('int32_t', 'VARINT', 'Int32', None),
    'int64': ('int64_t', 'VARINT', 'Int64', None),
    'uint32': ('uint32_t', 'VARINT', 'UInt32', None),
    'uint64': ('uint64_t', 'VARINT', 'UInt64', None),
    'sint32': ('int32_t', 'VARINT', 'SInt32', None),
    'sint64': ('int64_t', 'VARINT', 'SInt64', None),
    'fixed32': ('uint32_t', 'FIXED32', 'Fixed32', 4),
    'fixed64': ('uint64_t', 'FIXED64', 'Fixed64', 8),
    'sfixed32': ('int32_t', 'FIXED32', 'SFixed32', 4),
    'sfixed64': ('int64_t', 'FIXED64', 'SFixed64', 8),
    'float': ('float', 'FIXED32', 'Float', 4),
    'double': ('double', 'FIXED64', 'Double', 8),
    'bool': ('bool', 'VARINT', 'Bool', 1),
    'enum': ('int', 'VARINT', 'Enum', None),
}
WIRE_NUMBERS = {'VARINT': 0, 'FIXED64': 1, 'LENGTH_DELIMITED': 2, 'START_GROUP': 3,
                'END_GROUP': 4, 'FIXED32': 5}
# Packed fixed-width kinds are written with one array call (a single copy on
# little-endian hosts) instead of a loop over the elements.
PACKED_ARRAY_WRITERS = {kind: 'Write%sArray' % s[2] for kind, s in SCALARS.items()
                        if s[1] in ('FIXED32', 'FIXED64')}
FIELD_TYPE_NUMBERS = {
    'double': 1, 'float': 2, 'int64': 3, 'uint64': 4, 'int32': 5, 'fixed64': 6,
    'fixed32': 7, 'bool': 8, 'string': 9, 'group': 10, 'message': 11, 'bytes': 12,
    'uint32': 13, 'enum': 14, 'sfixed32': 15, 'sfixed64': 16, 'sint32': 17, 'sint64': 18,
}

CPP_KEYWORDS = set('''
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char16_t
char32_t class compl const constexpr const_cast continue decltype default delete do double
dynamic_cast else enum explicit export extern false float for friend goto if inline int long
mutable namespace new noexcept not not_eq nullptr operator or or_eq private protected public
register reinterpret_cast return short signed sizeof static static_assert static_cast struct
switch template this thread_local throw true try typedef typeid typename union unsigned using
virtual void volatile wchar_t while xor xor_eq NULL
'''.split())


def safe_name(name):
    return name + '_' if name in CPP_KEYWORDS else name


def camel(name):
    return ''.join(part[:1].upper() + part[1:] for part in name.split('_') if part)


def mangle_path(path):
    return re.sub(r'[^A-Za-z0-9]', '_', path)


def namespace_of(package):
    return '::' + '::'.join(package.split('.')) if package else ''


def qualified(node):
    return namespace_of(node.file.package) + '::' + node.cpp_name


def c_string(data):
    out = []
    for b in data:
        if b in (0x22, 0x5c):
            out.append('\\' + chr(b))
        elif 0x20 <= b < 0x7f and b != 0x3f:
            out.append(chr(b))
        else:
            out.append('\\%03o' % b)
    return '"' + ''.join(out) + '"'


class FieldInfo:
    """What the generator needs of one field."""

    def __init__(self, field, message, has_bit):
        self.f = field
        self.message = message
        self.name = safe_name(field.name)
        # A keyword's accessor already ends in '_'.
        self.member = field.name + ('_field_' if field.name in CPP_KEYWORDS else '_')
        self.number = field.number
        self.kind = field.kind
        self.has_bit = has_bit
        self.oneof = field.oneof

    @property
    def repeated(self):
        return self.f.repeated

    @property
    def is_string(self):
        return self.kind in ('string', 'bytes')

    @property
    def is_message(self):
        return self.kind in ('message', 'group')

    @property
    def is_scalar(self):
        return self.kind in SCALARS

    @property
    def type_cpp(self):
        if self.is_message:
            return qualified(self.f.type)
        if self.kind == 'enum':
            return qualified(self.f.type)
        if self.is_string:
            return '::std::string'
        return SCALARS[self.kind][0]

    @property
    def storage_cpp(self):
        """The type of a single held value (enums are held as int)."""
        if self.kind == 'enum':
            return 'int'
        return self.type_cpp

    @property
    def wire(self):
        if self.kind == 'group':
            return 'START_GROUP'
        if self.is_message or self.is_string:
            return 'LENGTH_DELIMITED'
        return SCALARS[self.kind][1]

    @property
    def wfl(self):
        return SCALARS[self.kind][2] if self.is_scalar else None

    @property
    def fixed_size(self):
        return SCALARS[self.kind][3] if self.is_scalar else None

    def tag(self, wire=None):
        return (self.number << 3) | WIRE_NUMBERS[wire or self.wire]

    def tag_size(self):
        tag = self.number << 3
        size = 1
        while tag >= 0x80:
            tag >>= 7
            size += 1
        return size * (2 if self.kind == 'group' else 1)

    @property
    def default_string_var(self):
        return '_default_%s_' % self.f.name

    @property
    def has_string_default(self):
        return self.is_string and self.f.default is not None and len(self.f.default[1]) > 0

    def default_string_ptr(self):
        if self.has_string_default:
            return self.message_cls() + '::' + self.default_string_var
        return '&%s::GetEmptyStringAlreadyInited()' % INTERNAL

    def message_cls(self):
        return self.message.cpp_name

    def default_value(self):
        """The C++ expression of the default of a scalar or enum field."""
        d = self.f.default
        kind = self.kind
        if kind == 'enum':
            values = self.f.type.values
            if d is None:
                return 'static_cast<%s>(0)' % self.type_cpp
            return namespace_of(self.f.type.file.package) + '::' + self.f.type.value_cpp_name(d)
        if d is None:
            return {'bool': 'false', 'float': '0.0f', 'double': '0.0'}.get(kind, '0')
        if isinstance(d, tuple):
            raise ValueError('field %s: a string default on a %s field' % (self.f.name, kind))
        if kind == 'bool':
            if d not in ('true', 'false'):
                raise ValueError('field %s: bad bool default %s' % (self.f.name, d))
            return d
        if kind in ('float', 'double'):
            suffix = 'f' if kind == 'float' else ''
            text = d.lower()
            if text not in ('inf', '+inf', '-inf', 'nan', '-nan') and not text.startswith(('0x', '-0x')):
                text = text.rstrip('f')
            limits = '::std::numeric_limits<%s>' % kind
            if text in ('inf', '+inf'):
                return limits + '::infinity()'
            if text == '-inf':
                return '-' + limits + '::infinity()'
            if text in ('nan', '-nan'):
                return limits + '::quiet_NaN()'
            value = float(int(text, 0)) if re.match(r'^-?\d+$', text) else float(text)
            if math.isinf(value) or math.isnan(value):
                raise ValueError('field %s: bad float default %s' % (self.f.name, d))
            return repr(value) + suffix
        value = int(d, 0)
        if kind in ('int32', 'sint32', 'sfixed32'):
            if value == -2**31:
                return '(-2147483647 - 1)'
            return str(value)
        if kind in ('int64', 'sint64', 'sfixed64'):
            if value == -2**63:
                return '(-9223372036854775807LL - 1)'
            return 'int64_t{%dLL}' % value
        if kind in ('uint32', 'fixed32'):
            return '%du' % value
        return 'uint64_t{%dULL}' % value


class MessageGen:
    def __init__(self, message, info):
        self.m = message
        self.info = info  # FileInfo
        self.cls = message.cpp_name
        self.fields = []
        bit = 0
        for field in message.fields:
            if field.oneof is None and not field.repeated:
                self.fields.append(FieldInfo(field, message, bit))
                bit += 1
            else:
                self.fields.append(FieldInfo(field, message, None))
        self.has_bit_words = max(1, (bit + 31) // 32)
        self.by_number = sorted(self.fields, key=lambda f: f.number)
        self.arena = info.arena

    def has_expr(self, f, obj=''):
        return '(%s_has_bits_[%d] & 0x%08xu) != 0' % (obj, f.has_bit // 32, 1 << (f.has_bit % 32))

    def arena_expr(self):
        return 'GetArenaNoVirtual()'

    def oneof_case_name(self, oneof):
        return camel(oneof.name) + 'Case'

    def oneof_not_set(self, oneof):
        return oneof.name.upper() + '_NOT_SET'

    def oneof_member_const(self, f):
        return 'k' + camel(f.f.name)

    # Header declarations.
    def class_decl(self, out):
        m = self.m
        cls = self.cls
        w = out.append
        w('class %s final : public %s::MessageLite {' % (cls, RUNTIME))
        w(' public:')
        w('  %s();' % cls)
        if self.arena:
            w('  explicit %s(%s::Arena* arena);' % (cls, RUNTIME))
        w('  %s(const %s& from);' % (cls, cls))
        w('  %s& operator=(const %s& from) {' % (cls, cls))
        w('    CopyFrom(from);')
        w('    return *this;')
        w('  }')
        if self.arena:
            w('  // Takes the contents of a heap message, which is left empty; a message')
            w('  // on an arena is copied instead, since what it holds goes with its arena.')
        else:
            w('  // Takes the contents of `from`, which is left empty.')
        w('  %s(%s&& from) noexcept;' % (cls, cls))
        if self.arena:
            w('  // Exchanges contents with a message on the same arena (`from` then holds')
            w('  // what this one held); copies from a message on another arena.')
        else:
            w('  // Exchanges contents with `from`, which then holds what this one held.')
        w('  %s& operator=(%s&& from) noexcept;' % (cls, cls))
        w('  ~%s() override;' % cls)
        w('')
        w('  static const %s& default_instance();' % cls)
        w('  // The default instance without running the file initialisation.')
        w('  static const %s* internal_default_instance();' % cls)
        w('  // A new message on `arena` (a heap object when it is null).')
        w('  static %s* Create(%s::Arena* arena);' % (cls, RUNTIME))
        w('  void Swap(%s* other);' % cls)
        w('  void MergeFrom(const %s& from);' % cls)
        w('  void CopyFrom(const %s& from);' % cls)
        w('')
        w('  ::std::string GetTypeName() const override;')
        w('  %s* New() const override;' % cls)
        w('  %s* New(%s::Arena* arena) const override;' % (cls, RUNTIME))
        if self.arena:
            w('  %s::Arena* GetArena() const override;' % RUNTIME)
            w('  void* GetArenaPointer() const override;')
        w('  void Clear() override;')
        w('  bool IsInitialized() const override;')
        w('  void MergeFromMessage(const %s::MessageLite& from) override;' % RUNTIME)
        w('  bool MergeFieldsFrom(%s::io::CodedInputStream* input) override;' % RUNTIME)
        if self.info.field_checks:
            w('  // Reads what MergeFieldsFrom reads and keeps nothing: true exactly when')
            w('  // MergeFieldsFrom would be (required fields are not looked at).')
            if self.hookable():
                w('  static bool CheckFieldsFrom(%s::io::CodedInputStream* input) {' % RUNTIME)
                w('    return CheckFieldsWithHook(input, %s::CheckHook{0, nullptr, nullptr});' % WFL)
                w('  }')
                w('  // CheckFieldsFrom with one message field checked by the hook\'s own')
                w('  // loop, which may read it (see %s::CheckHook).' % WFL)
                w('  static bool CheckFieldsWithHook(%s::io::CodedInputStream* input,' % RUNTIME)
                w('                                  const %s::CheckHook& hook);' % WFL)
            else:
                w('  static bool CheckFieldsFrom(%s::io::CodedInputStream* input);' % RUNTIME)
        w('  size_t ComputeByteSize() const override;')
        w('  void SerializeFields(%s::io::CodedOutputStream* output) const override;' % RUNTIME)
        w('  int GetCachedSize() const override { return _cached_size_; }')
        w('  size_t ObjectSize() const override { return sizeof(%s); }' % cls)
        w('')
        w('  const ::std::string& unknown_fields() const { return _internal_metadata_.unknown_fields(); }')
        w('  ::std::string* mutable_unknown_fields() { return _internal_metadata_.mutable_unknown_fields(); }')
        for nested in m.messages:
            w('  using %s = %s;' % (nested.name, nested.cpp_name))
        for enum in m.enums:
            w('  using %s = %s;' % (enum.name, enum.cpp_name))
            for vname, _ in enum.values:
                w('  static constexpr %s %s = %s;' % (enum.cpp_name, vname, enum.value_cpp_name(vname)))
            w('  static bool %s_IsValid(int value) { return %s_IsValid(value); }' % (enum.name, enum.cpp_name))
        for oneof in m.oneofs:
            w('  enum %s {' % self.oneof_case_name(oneof))
            for f in self.fields:
                if f.oneof is oneof:
                    w('    %s = %d,' % (self.oneof_member_const(f), f.number))
            w('    %s = 0,' % self.oneof_not_set(oneof))
            w('  };')
            w('  %s %s_case() const { return static_cast<%s>(_oneof_case_[%d]); }' % (
                self.oneof_case_name(oneof), oneof.name, self.oneof_case_name(oneof), oneof.index))
            w('  void clear_%s();' % oneof.name)
        for ext in m.extensions:
            w('  static constexpr %s::ExtensionIdentifier<%s, %s> %s{%d, %d};' % (
                INTERNAL, qualified(ext.extendee), qualified(ext.type), safe_name(ext.name),
                ext.number, FIELD_TYPE_NUMBERS[ext.kind]))
        w('')
        for f in self.fields:
            w('  static constexpr int k%sFieldNumber = %d;' % (camel(f.f.name), f.number))
            self.accessor_decls(f, w)
        if m.extension_ranges:
            self.extension_accessors(w)
        w('')
        w(' private:')
        w('  friend struct ::zentrik_serix_gen::%s;' % self.info.access_struct)
        w('  struct DefaultInstanceTag {};')
        w('  explicit %s(DefaultInstanceTag);' % cls)
        w('  void SharedCtor();')
        w('  void SharedDtor();')
        w('  void InternalSwap(%s* other);' % cls)
        w('  // Exchanges everything but the unknown-field holders.')
        w('  void SwapFields(%s* other);' % cls)
        if self.arena:
            w('  %s::Arena* GetArenaNoVirtual() const { return _internal_metadata_.arena(); }' % RUNTIME)
        else:
            w('  static constexpr %s::Arena* GetArenaNoVirtual() { return nullptr; }' % RUNTIME)
        for f in self.fields:
            if f.has_bit is not None:
                word, mask = f.has_bit // 32, 1 << (f.has_bit % 32)
                w('  void set_has_%s() { _has_bits_[%d] |= 0x%08xu; }' % (f.f.name, word, mask))
                w('  void clear_has_%s() { _has_bits_[%d] &= ~0x%08xu; }' % (f.f.name, word, mask))
        w('')
        if m.extension_ranges:
            w('  %s::ExtensionTable _extensions_;' % INTERNAL)
        w('  %s::InternalMetadataWithArenaLite _internal_metadata_;' % INTERNAL)
        w('  uint32_t _has_bits_[%d];' % self.has_bit_words)
        w('  mutable int _cached_size_;')
        for f in self.fields:
            if f.oneof is not None:
                continue
            w('  %s %s;' % (self.member_type(f), f.member))
            if f.repeated and f.f.packed:
                w('  mutable int _%s_cached_byte_size_;' % f.f.name)
        for oneof in m.oneofs:
            w('  union %sUnion {' % camel(oneof.name))
            w('    %sUnion() {}' % camel(oneof.name))
            for f in self.fields:
                if f.oneof is oneof:
                    w('    %s %s;' % (self.member_type(f), f.member))
            w('  } %s_;' % oneof.name)
        if m.oneofs:
            w('  uint32_t _oneof_case_[%d];' % len(m.oneofs))
        for f in self.fields:
            if f.has_string_default:
                w('  static const ::std::string* %s;' % f.default_string_var)
        w('};')
        w('')

    def member_type(self, f):
        if f.repeated:
            if f.is_message:
                return '%s::RepeatedPtrField<%s>' % (RUNTIME, f.type_cpp)
            if f.is_string:
                return '%s::RepeatedPtrField<::std::string>' % RUNTIME
            return '%s::RepeatedScalarField<%s>' % (RUNTIME, f.storage_cpp)
        if f.is_message:
            return f.type_cpp + '*'
        if f.is_string:
            return INTERNAL + '::StringFieldPtr'
        return f.storage_cpp

    def accessor_decls(self, f, w):
        n = f.name
        t = f.type_cpp
        if f.repeated:
            w('  int %s_size() const;' % n)
            w('  void clear_%s();' % n)
            if f.is_message:
                w('  const %s& %s(int index) const;' % (t, n))
                w('  %s* mutable_%s(int index);' % (t, n))
                w('  %s* add_%s();' % (t, n))
                w('  const %s::RepeatedPtrField<%s>& %s() const;' % (RUNTIME, t, n))
                w('  %s::RepeatedPtrField<%s>* mutable_%s();' % (RUNTIME, t, n))
            elif f.is_string:
                w('  const ::std::string& %s(int index) const;' % n)
                w('  ::std::string* mutable_%s(int index);' % n)
                w('  void set_%s(int index, const ::std::string& value);' % n)
                w('  void set_%s(int index, const char* value, size_t size);' % n)
                w('  ::std::string* add_%s();' % n)
                w('  void add_%s(const ::std::string& value);' % n)
                w('  void add_%s(const char* value, size_t size);' % n)
                w('  const %s::RepeatedPtrField<::std::string>& %s() const;' % (RUNTIME, n))
                w('  %s::RepeatedPtrField<::std::string>* mutable_%s();' % (RUNTIME, n))
            else:
                w('  %s %s(int index) const;' % (t, n))
                w('  void set_%s(int index, %s value);' % (n, t))
                w('  void add_%s(%s value);' % (n, t))
                w('  const %s::RepeatedScalarField<%s>& %s() const;' % (RUNTIME, f.storage_cpp, n))
                w('  %s::RepeatedScalarField<%s>* mutable_%s();' % (RUNTIME, f.storage_cpp, n))
            return
        w('  bool has_%s() const;' % n)
        w('  void clear_%s();' % n)
        if f.is_message:
            w('  const %s& %s() const;' % (t, n))
            w('  %s* mutable_%s();' % (t, n))
            if f.oneof is None:
                w('  // The caller owns the result (a heap copy when this message is on an arena).')
                w('  %s* release_%s();' % (t, n))
                w('  // Takes a heap object, or null to clear the field.')
                w('  void set_allocated_%s(%s* value);' % (n, t))
        elif f.is_string:
            w('  const ::std::string& %s() const;' % n)
            w('  void set_%s(const ::std::string& value);' % n)
            w('  void set_%s(const char* value);' % n)
            w('  void set_%s(const char* value, size_t size);' % n)
            w('  ::std::string* mutable_%s();' % n)
        else:
            w('  %s %s() const;' % (t, n))
            w('  void set_%s(%s value);' % (n, t))

    def extension_accessors(self, w):
        ident = '%s::ExtensionIdentifier<%s, E>' % (INTERNAL, self.cls)
        w('  template <typename E>')
        w('  bool HasExtension(const %s& id) const { return _extensions_.Has(id.number()); }' % ident)
        w('  template <typename E>')
        w('  const E& GetExtension(const %s& id) const {' % ident)
        w('    return static_cast<const E&>(_extensions_.GetMessage(id.number(), E::default_instance()));')
        w('  }')
        w('  template <typename E>')
        w('  E* MutableExtension(const %s& id) {' % ident)
        w('    return static_cast<E*>(_extensions_.MutableMessage(id.number(), id.type(), E::default_instance()));')
        w('  }')
        w('  template <typename E>')
        w('  void ClearExtension(const %s& id) { _extensions_.ClearExtension(id.number()); }' % ident)

    # Inline accessor definitions (after every class of the file).
    def accessor_defs(self, out):
        w = out.append
        cls = self.cls
        arena = self.arena_expr()
        for f in self.fields:
            n, t, mem = f.name, f.type_cpp, f.member
            w('// %s.%s' % (self.m.full_name, f.f.name))
            if f.repeated:
                w('inline int %s::%s_size() const { return %s.size(); }' % (cls, n, mem))
                w('inline void %s::clear_%s() { %s.Clear(); }' % (cls, n, mem))
                if f.is_message or f.is_string:
                    container = '%s::RepeatedPtrField<%s>' % (RUNTIME, t)
                    w('inline const %s& %s::%s(int index) const { return %s.Get(index); }' % (t, cls, n, mem))
                    w('inline %s* %s::mutable_%s(int index) { return %s.Mutable(index); }' % (t, cls, n, mem))
                    w('inline %s* %s::add_%s() { return %s.Add(); }' % (t, cls, n, mem))
                    if f.is_string:
                        w('inline void %s::set_%s(int index, const ::std::string& value) { %s.Mutable(index)->assign(value); }' % (cls, n, mem))
                        w('inline void %s::set_%s(int index, const char* value, size_t size) { %s.Mutable(index)->assign(value, size); }' % (cls, n, mem))
                        w('inline void %s::add_%s(const ::std::string& value) { %s.Add()->assign(value); }' % (cls, n, mem))
                        w('inline void %s::add_%s(const char* value, size_t size) { %s.Add()->assign(value, size); }' % (cls, n, mem))
                else:
                    container = '%s::RepeatedScalarField<%s>' % (RUNTIME, f.storage_cpp)
                    if f.kind == 'enum':
                        w('inline %s %s::%s(int index) const { return static_cast<%s>(%s.Get(index)); }' % (t, cls, n, t, mem))
                        w('inline void %s::set_%s(int index, %s value) { %s.Set(index, value); }' % (cls, n, t, mem))
                        w('inline void %s::add_%s(%s value) { %s.Add(value); }' % (cls, n, t, mem))
                    else:
                        w('inline %s %s::%s(int index) const { return %s.Get(index); }' % (t, cls, n, mem))
                        w('inline void %s::set_%s(int index, %s value) { %s.Set(index, value); }' % (cls, n, t, mem))
                        w('inline void %s::add_%s(%s value) { %s.Add(value); }' % (cls, n, t, mem))
                w('inline const %s& %s::%s() const { return %s; }' % (container, cls, n, mem))
                w('inline %s* %s::mutable_%s() { return &%s; }' % (container, cls, n, mem))
                continue
            if f.oneof is not None:
                self.oneof_accessor_defs(f, w)
                continue
            w('inline bool %s::has_%s() const { return %s; }' % (cls, n, self.has_expr(f)))
            if f.is_message:
                w('inline void %s::clear_%s() {' % (cls, n))
                w('  if (%s != nullptr) %s->Clear();' % (mem, mem))
                w('  clear_has_%s();' % f.f.name)
                w('}')
                w('inline const %s& %s::%s() const {' % (t, cls, n))
                w('  // An absent sub-message reads as the default instance, also when a')
                w('  // cleared object is kept for reuse.')
                w('  return %s ? *%s : *%s::internal_default_instance();' % (self.has_expr(f), mem, t))
                w('}')
                w('inline %s* %s::mutable_%s() {' % (t, cls, n))
                w('  set_has_%s();' % f.f.name)
                w('  if (%s == nullptr) %s = %s::Create(%s);' % (mem, mem, t, arena))
                w('  return %s;' % mem)
                w('}')
                w('inline %s* %s::release_%s() {' % (t, cls, n))
                w('  clear_has_%s();' % f.f.name)
                w('  %s* value = %s;' % (t, mem))
                w('  %s = nullptr;' % mem)
                if self.arena:
                    w('  if (value != nullptr && %s != nullptr) value = new %s(*value);' % (arena, t))
                w('  return value;')
                w('}')
                w('inline void %s::set_allocated_%s(%s* value) {' % (cls, n, t))
                w('  if (%s == nullptr) delete %s;' % (arena, mem) if self.arena else '  delete %s;' % mem)
                w('  %s = value;' % mem)
                w('  if (value == nullptr) {')
                w('    clear_has_%s();' % f.f.name)
                w('    return;')
                w('  }')
                w('  set_has_%s();' % f.f.name)
                if self.arena:
                    w('  if (%s != nullptr) %s->Own(value);' % (arena, arena))
                w('}')
            elif f.is_string:
                d = f.default_string_ptr()
                clear = 'ClearToDefault' if f.has_string_default else 'ClearToEmpty'
                w('inline void %s::clear_%s() {' % (cls, n))
                w('  %s.%s(%s);' % (mem, clear, d))
                w('  clear_has_%s();' % f.f.name)
                w('}')
                w('inline const ::std::string& %s::%s() const { return %s.Get(); }' % (cls, n, mem))
                w('inline void %s::set_%s(const ::std::string& value) {' % (cls, n))
                w('  set_has_%s();' % f.f.name)
                w('  %s.Set(%s, value, %s);' % (mem, d, arena))
                w('}')
                w('inline void %s::set_%s(const char* value) { set_%s(value, strlen(value)); }' % (cls, n, n))
                w('inline void %s::set_%s(const char* value, size_t size) {' % (cls, n))
                w('  set_has_%s();' % f.f.name)
                w('  %s.Set(%s, value, size, %s);' % (mem, d, arena))
                w('}')
                w('inline ::std::string* %s::mutable_%s() {' % (cls, n))
                w('  set_has_%s();' % f.f.name)
                w('  return %s.Mutable(%s, %s);' % (mem, d, arena))
                w('}')
            else:
                w('inline void %s::clear_%s() {' % (cls, n))
                w('  %s = %s;' % (mem, f.default_value()))
                w('  clear_has_%s();' % f.f.name)
                w('}')
                if f.kind == 'enum':
                    w('inline %s %s::%s() const { return static_cast<%s>(%s); }' % (t, cls, n, t, mem))
                else:
                    w('inline %s %s::%s() const { return %s; }' % (t, cls, n, mem))
                w('inline void %s::set_%s(%s value) {' % (cls, n, t))
                w('  set_has_%s();' % f.f.name)
                w('  %s = value;' % mem)
                w('}')

    def oneof_accessor_defs(self, f, w):
        cls, n, t = self.cls, f.name, f.type_cpp
        o = f.oneof
        slot = '%s_.%s' % (o.name, f.member)
        case = '_oneof_case_[%d]' % o.index
        const = self.oneof_member_const(f)
        arena = self.arena_expr()
        w('inline bool %s::has_%s() const { return %s == %s; }' % (cls, n, case, const))
        w('inline void %s::clear_%s() {' % (cls, n))
        w('  if (has_%s()) clear_%s();' % (n, o.name))
        w('}')
        select = ['  if (!has_%s()) {' % n, '    clear_%s();' % o.name, '    %s = %s;' % (case, const)]
        if f.is_message:
            w('inline const %s& %s::%s() const {' % (t, cls, n))
            w('  return has_%s() ? *%s : *%s::internal_default_instance();' % (n, slot, t))
            w('}')
            w('inline %s* %s::mutable_%s() {' % (t, cls, n))
            out = select + ['    %s = %s::Create(%s);' % (slot, t, arena), '  }']
            for line in out:
                w(line)
            w('  return %s;' % slot)
            w('}')
        elif f.is_string:
            d = f.default_string_ptr()
            w('inline const ::std::string& %s::%s() const {' % (cls, n))
            w('  return has_%s() ? %s.Get() : *%s;' % (n, slot, d))
            w('}')
            w('inline ::std::string* %s::mutable_%s() {' % (cls, n))
            for line in select + ['    %s.UnsafeSetDefault(%s);' % (slot, d), '  }']:
                w(line)
            w('  return %s.Mutable(%s, %s);' % (slot, d, arena))
            w('}')
            w('inline void %s::set_%s(const ::std::string& value) { mutable_%s()->assign(value); }' % (cls, n, n))
            w('inline void %s::set_%s(const char* value) { mutable_%s()->assign(value); }' % (cls, n, n))
            w('inline void %s::set_%s(const char* value, size_t size) { mutable_%s()->assign(value, size); }' % (cls, n, n))
        else:
            w('inline %s %s::%s() const {' % (t, cls, n))
            if f.kind == 'enum':
                w('  return has_%s() ? static_cast<%s>(%s) : %s;' % (n, t, slot, f.default_value()))
            else:
                w('  return has_%s() ? %s : %s;' % (n, slot, f.default_value()))
            w('}')
            w('inline void %s::set_%s(%s value) {' % (cls, n, t))
            for line in select + ['  }']:
                w(line)
            w('  %s = value;' % slot)
            w('}')

    # Source definitions.
    def source(self, out):
        w = out.append
        cls = self.cls
        m = self.m
        info = self.info
        arena = self.arena_expr()
        w('// %s' % m.full_name)
        w('')
        w('namespace {')
        w('%s::DefaultInstanceStorage<%s> %s_default_instance;' % (INTERNAL, cls, cls))
        w('}  // namespace')
        w('')
        for f in self.fields:
            if f.has_string_default:
                w('const ::std::string* %s::%s = nullptr;' % (cls, f.default_string_var))
        w('')
        # Constructors.
        w('%s::%s() : %s::MessageLite() {' % (cls, cls, RUNTIME) if not self.arena else
          '%s::%s() : %s(nullptr) {}' % (cls, cls, cls))
        if not self.arena:
            w('  ::zentrik_serix_gen::%s();' % info.init_function)
            w('  SharedCtor();')
            w('}')
        if self.arena:
            inits = []
            if m.extension_ranges:
                inits.append('_extensions_(arena)')
            inits.append('_internal_metadata_(arena)')
            for f in self.fields:
                if f.repeated:
                    inits.append('%s(arena)' % f.member)
            w('%s::%s(%s::Arena* arena)' % (cls, cls, RUNTIME))
            w('    : %s::MessageLite(), %s {' % (RUNTIME, ', '.join(inits)))
            w('  ::zentrik_serix_gen::%s();' % info.init_function)
            w('  SharedCtor();')
            w('}')
        w('')
        w('%s::%s(DefaultInstanceTag) : %s::MessageLite() { SharedCtor(); }' % (cls, cls, RUNTIME))
        w('')
        w('%s::%s(const %s& from) : %s::MessageLite() {' % (cls, cls, cls, RUNTIME))
        w('  ::zentrik_serix_gen::%s();' % info.init_function)
        w('  SharedCtor();')
        w('  MergeFrom(from);')
        w('}')
        w('')
        self.moves(w)
        w('void %s::SharedCtor() {' % cls)
        w('  for (uint32_t& word : _has_bits_) word = 0;')
        w('  _cached_size_ = 0;')
        for f in self.fields:
            if f.oneof is not None or f.repeated:
                if f.repeated and f.f.packed:
                    w('  _%s_cached_byte_size_ = 0;' % f.f.name)
                continue
            if f.is_message:
                w('  %s = nullptr;' % f.member)
            elif f.is_string:
                w('  %s.UnsafeSetDefault(%s);' % (f.member, f.default_string_ptr()))
            else:
                w('  %s = %s;' % (f.member, f.default_value()))
        for o in m.oneofs:
            w('  _oneof_case_[%d] = %s;' % (o.index, self.oneof_not_set(o)))
        w('}')
        w('')
        w('%s::~%s() { SharedDtor(); }' % (cls, cls))
        w('')
        w('void %s::SharedDtor() {' % cls)
        if self.arena:
            w('  // Everything of a message on an arena goes with the arena.')
            w('  if (GetArenaNoVirtual() != nullptr) return;')
        for f in self.fields:
            if f.oneof is not None or f.repeated:
                continue
            if f.is_string:
                w('  %s.Destroy(%s, nullptr);' % (f.member, f.default_string_ptr()))
        subs = [f for f in self.fields if f.is_message and not f.repeated and f.oneof is None]
        if subs:
            w('  if (this != %s_default_instance.get()) {' % cls)
            for f in subs:
                w('    delete %s;' % f.member)
            w('  }')
        for o in m.oneofs:
            w('  if (%s_case() != %s) clear_%s();' % (o.name, self.oneof_not_set(o), o.name))
        w('}')
        w('')
        w('const %s& %s::default_instance() {' % (cls, cls))
        w('  ::zentrik_serix_gen::%s();' % info.init_function)
        w('  return *%s_default_instance.get();' % cls)
        w('}')
        w('')
        w('const %s* %s::internal_default_instance() { return %s_default_instance.get(); }' % (cls, cls, cls))
        w('')
        w('%s* %s::Create(%s::Arena* arena) {' % (cls, cls, RUNTIME))
        if self.arena:
            w('  return %s::Arena::CreateMessage<%s>(arena);' % (RUNTIME, cls))
        else:
            w('  %s* message = new %s();' % (cls, cls))
            w('  if (arena != nullptr) arena->Own(message);')
            w('  return message;')
        w('}')
        w('')
        w('%s* %s::New() const { return Create(nullptr); }' % (cls, cls))
        w('%s* %s::New(%s::Arena* arena) const { return Create(arena); }' % (cls, cls, RUNTIME))
        if self.arena:
            w('%s::Arena* %s::GetArena() const { return GetArenaNoVirtual(); }' % (RUNTIME, cls))
            w('void* %s::GetArenaPointer() const { return _internal_metadata_.raw_arena_ptr(); }' % cls)
        w('')
        w('::std::string %s::GetTypeName() const { return "%s"; }' % (cls, m.full_name))
        w('')
        for o in m.oneofs:
            self.clear_oneof(o, w)
        self.clear(w)
        self.is_initialized(w)
        self.merge_from(w)
        self.swap(w)
        self.byte_size(w)
        self.serialize(w)
        self.parse(w)
        if info.field_checks:
            self.check_fields(w)

    def clear_oneof(self, o, w):
        cls = self.cls
        w('void %s::clear_%s() {' % (cls, o.name))
        w('  switch (%s_case()) {' % o.name)
        for f in self.fields:
            if f.oneof is not o:
                continue
            slot = '%s_.%s' % (o.name, f.member)
            if f.is_string:
                w('    case %s:' % self.oneof_member_const(f))
                w('      %s.Destroy(%s, GetArenaNoVirtual());' % (slot, f.default_string_ptr()))
                w('      break;')
            elif f.is_message:
                w('    case %s:' % self.oneof_member_const(f))
                w('      if (GetArenaNoVirtual() == nullptr) delete %s;' % slot)
                w('      break;')
        w('    default:')
        w('      break;')
        w('  }')
        w('  _oneof_case_[%d] = %s;' % (o.index, self.oneof_not_set(o)))
        w('}')
        w('')

    def clear(self, w):
        cls = self.cls
        w('void %s::Clear() {' % cls)
        if self.m.extension_ranges:
            w('  _extensions_.Clear();')
        for f in self.fields:
            if f.repeated:
                w('  %s.Clear();' % f.member)
        for f in self.fields:
            if f.repeated or f.oneof is not None:
                continue
            if f.is_message:
                w('  if (%s) %s->Clear();' % (self.has_expr(f), f.member))
            elif f.is_string:
                clear = 'ClearToDefault' if f.has_string_default else 'ClearToEmpty'
                w('  if (%s) %s.%s(%s);' % (self.has_expr(f), f.member, clear, f.default_string_ptr()))
            else:
                w('  %s = %s;' % (f.member, f.default_value()))
        for o in self.m.oneofs:
            w('  clear_%s();' % o.name)
        w('  for (uint32_t& word : _has_bits_) word = 0;')
        w('  _internal_metadata_.DoClear();')
        w('}')
        w('')

    def is_initialized(self, w):
        cls = self.cls
        w('bool %s::IsInitialized() const {' % cls)
        masks = {}
        for f in self.fields:
            if f.f.label == 'required':
                masks.setdefault(f.has_bit // 32, 0)
                masks[f.has_bit // 32] |= 1 << (f.has_bit % 32)
        for word, mask in sorted(masks.items()):
            w('  if ((_has_bits_[%d] & 0x%08xu) != 0x%08xu) return false;' % (word, mask, mask))
        for f in self.fields:
            if not f.is_message or not self.info.needs_check(f.f.type):
                continue
            if f.repeated:
                w('  for (int i = %s.size(); --i >= 0;) {' % f.member)
                w('    if (!%s.Get(i).IsInitialized()) return false;' % f.member)
                w('  }')
            elif f.oneof is not None:
                w('  if (has_%s() && !%s_.%s->IsInitialized()) return false;' % (
                    f.name, f.oneof.name, f.member))
            else:
                w('  if (%s && !%s->IsInitialized()) return false;' % (self.has_expr(f), f.member))
        if self.m.extension_ranges:
            w('  if (!_extensions_.IsInitialized()) return false;')
        w('  return true;')
        w('}')
        w('')

    def merge_from(self, w):
        cls = self.cls
        w('void %s::MergeFromMessage(const %s::MessageLite& from) {' % (cls, RUNTIME))
        w('  MergeFrom(static_cast<const %s&>(from));' % cls)
        w('}')
        w('')
        w('void %s::MergeFrom(const %s& from) {' % (cls, cls))
        w('  if (&from == this) {')
        w('    // Merging a message into itself appends its repeated fields to')
        w('    // themselves; work from a copy so nothing reads what it writes.')
        w('    const %s copy(from);' % cls)
        w('    MergeFrom(copy);')
        w('    return;')
        w('  }')
        if self.m.extension_ranges:
            w('  _extensions_.MergeFrom(from._extensions_);')
        w('  _internal_metadata_.DoMergeFrom(from._internal_metadata_.unknown_fields());')
        for f in self.fields:
            if f.repeated:
                w('  %s.MergeFrom(from.%s);' % (f.member, f.member))
        for f in self.fields:
            if f.repeated or f.oneof is not None:
                continue
            w('  if (%s) {' % self.has_expr(f, 'from.'))
            if f.is_message:
                w('    mutable_%s()->MergeFrom(from.%s());' % (f.name, f.name))
            elif f.is_string:
                w('    set_has_%s();' % f.f.name)
                w('    %s.Assign(%s, from.%s, GetArenaNoVirtual());' % (f.member, f.default_string_ptr(), f.member))
            else:
                w('    set_%s(from.%s());' % (f.name, f.name))
            w('  }')
        for o in self.m.oneofs:
            w('  switch (from.%s_case()) {' % o.name)
            for f in self.fields:
                if f.oneof is not o:
                    continue
                w('    case %s:' % self.oneof_member_const(f))
                if f.is_message:
                    w('      mutable_%s()->MergeFrom(from.%s());' % (f.name, f.name))
                else:
                    w('      set_%s(from.%s());' % (f.name, f.name))
                w('      break;')
            w('    default:')
            w('      break;')
            w('  }')
        w('}')
        w('')
        w('void %s::CopyFrom(const %s& from) {' % (cls, cls))
        w('  if (&from == this) return;')
        w('  Clear();')
        w('  MergeFrom(from);')
        w('}')
        w('')

    def moves(self, w):
        """Move construction and assignment: both exchange everything with
        the other message when the two share an arena (or are both on the
        heap), and copy when they do not."""
        cls = self.cls
        w('%s::%s(%s&& from) noexcept : %s() {' % (cls, cls, cls, cls))
        if self.arena:
            w('  if (from.GetArenaNoVirtual() != nullptr) {')
            w('    MergeFrom(from);')
            w('    return;')
            w('  }')
        w('  _internal_metadata_.SwapHolders(&from._internal_metadata_);')
        w('  SwapFields(&from);')
        w('}')
        w('')
        w('%s& %s::operator=(%s&& from) noexcept {' % (cls, cls, cls))
        w('  if (&from == this) return *this;')
        if self.arena:
            w('  if (GetArenaNoVirtual() != from.GetArenaNoVirtual()) {')
            w('    CopyFrom(from);')
            w('    return *this;')
            w('  }')
        w('  _internal_metadata_.SwapHolders(&from._internal_metadata_);')
        w('  SwapFields(&from);')
        w('  return *this;')
        w('}')
        w('')

    def swap(self, w):
        cls = self.cls
        w('void %s::Swap(%s* other) {' % (cls, cls))
        w('  if (other == this) return;')
        if self.arena:
            w('  if (GetArenaNoVirtual() != other->GetArenaNoVirtual()) {')
            w('    // Messages on different arenas exchange copies, not pointers.')
            w('    const %s temp(*other);' % cls)
            w('    other->CopyFrom(*this);')
            w('    CopyFrom(temp);')
            w('    return;')
            w('  }')
        w('  InternalSwap(other);')
        w('}')
        w('')
        w('void %s::InternalSwap(%s* other) {' % (cls, cls))
        w('  _internal_metadata_.DoSwap(&other->_internal_metadata_);')
        w('  SwapFields(other);')
        w('}')
        w('')
        w('void %s::SwapFields(%s* other) {' % (cls, cls))
        w('  using ::std::swap;')
        if self.m.extension_ranges:
            w('  _extensions_.Swap(&other->_extensions_);')
        w('  for (int i = 0; i < %d; ++i) swap(_has_bits_[i], other->_has_bits_[i]);' % self.has_bit_words)
        w('  swap(_cached_size_, other->_cached_size_);')
        for f in self.fields:
            if f.oneof is not None:
                continue
            if f.repeated:
                w('  %s.Swap(&other->%s);' % (f.member, f.member))
                if f.f.packed:
                    w('  swap(_%s_cached_byte_size_, other->_%s_cached_byte_size_);' % (f.f.name, f.f.name))
            elif f.is_string:
                w('  %s.Swap(&other->%s);' % (f.member, f.member))
            else:
                w('  swap(%s, other->%s);' % (f.member, f.member))
        for o in self.m.oneofs:
            w('  swap(%s_, other->%s_);' % (o.name, o.name))
            w('  swap(_oneof_case_[%d], other->_oneof_case_[%d]);' % (o.index, o.index))
        w('}')
        w('')

    def value_size(self, f, value):
        """Size of one value (without tag)."""
        if f.is_message:
            if f.kind == 'group':
                return '%s::GroupSize(%s)' % (WFL, value)
            return '%s::MessageSize(%s)' % (WFL, value)
        if f.is_string:
            return '%s::StringSize(%s)' % (WFL, value)
        if f.fixed_size:
            return str(f.fixed_size)
        return '%s::%sSize(%s)' % (WFL, f.wfl, value)

    def byte_size(self, w):
        cls = self.cls
        w('size_t %s::ComputeByteSize() const {' % cls)
        w('  size_t total_size = _internal_metadata_.unknown_fields().size();')
        if self.m.extension_ranges:
            w('  total_size += _extensions_.ComputeByteSize();')
        required = [f for f in self.by_number if f.f.label == 'required']
        if required:
            # Fast path: every required field present, no has-bit tests.
            masks = {}
            for f in required:
                masks[f.has_bit // 32] = masks.get(f.has_bit // 32, 0) | (1 << (f.has_bit % 32))
            w('  if (%s) {' % ' && '.join('(_has_bits_[%d] & 0x%08xu) == 0x%08xu' % (word, mask, mask)
                                         for word, mask in sorted(masks.items())))
            for f in required:
                w('    total_size += %d + %s;' % (f.tag_size(), self.value_size(f, self.value_ref(f))))
            w('  } else {')
            for f in required:
                w('    if (%s) total_size += %d + %s;' % (
                    self.has_expr(f), f.tag_size(), self.value_size(f, self.value_ref(f))))
            w('  }')
        for f in self.by_number:
            if f.f.label == 'required':
                continue
            if f.repeated:
                self.repeated_size(f, w)
            elif f.oneof is None:
                w('  if (%s) {' % self.has_expr(f))
                w('    total_size += %d + %s;' % (f.tag_size(), self.value_size(f, self.value_ref(f))))
                w('  }')
        for o in self.m.oneofs:
            w('  switch (%s_case()) {' % o.name)
            for f in self.fields:
                if f.oneof is not o:
                    continue
                w('    case %s:' % self.oneof_member_const(f))
                w('      total_size += %d + %s;' % (f.tag_size(), self.value_size(f, self.value_ref(f))))
                w('      break;')
            w('    default:')
            w('      break;')
            w('  }')
        w('  _cached_size_ = static_cast<int>(total_size);')
        w('  return total_size;')
        w('}')
        w('')

    def value_ref(self, f):
        """Expression of a present singular value for size and serialization."""
        if f.oneof is not None:
            slot = '%s_.%s' % (f.oneof.name, f.member)
            if f.is_message:
                return '*' + slot
            if f.is_string:
                return slot + '.Get()'
            return slot
        if f.is_message:
            return '*' + f.member
        if f.is_string:
            return f.member + '.Get()'
        return f.member

    def repeated_size(self, f, w):
        mem = f.member
        w('  {')
        if f.is_message or f.is_string:
            w('    total_size += %d * static_cast<size_t>(%s.size());' % (f.tag_size(), mem))
            w('    for (int i = 0; i < %s.size(); ++i) total_size += %s;' % (
                mem, self.value_size(f, '%s.Get(i)' % mem)))
        else:
            if f.fixed_size:
                w('    const size_t data_size = %d * static_cast<size_t>(%s.size());' % (f.fixed_size, mem))
            else:
                w('    const size_t data_size = %s::%sSize(%s);' % (WFL, f.wfl, mem))
            if f.f.packed:
                w('    if (data_size > 0) {')
                w('      total_size += %d + %s::Int32Size(static_cast<int32_t>(data_size));' % (f.tag_size(), WFL))
                w('    }')
                w('    _%s_cached_byte_size_ = static_cast<int>(data_size);' % f.f.name)
                w('    total_size += data_size;')
            else:
                w('    total_size += %d * static_cast<size_t>(%s.size()) + data_size;' % (f.tag_size(), mem))
        w('  }')

    def write_value(self, f, value, indent):
        """Statements writing one tagged value."""
        n = f.number
        if f.kind == 'group':
            return ['%s%s::WriteGroup(%d, %s, output);' % (indent, WFL, n, value)]
        if f.kind == 'message':
            return ['%s%s::WriteMessage(%d, %s, output);' % (indent, WFL, n, value)]
        if f.kind == 'string':
            return ['%s%s::WriteString(%d, %s, output);' % (indent, WFL, n, value)]
        if f.kind == 'bytes':
            return ['%s%s::WriteBytes(%d, %s, output);' % (indent, WFL, n, value)]
        return ['%s%s::Write%s(%d, %s, output);' % (indent, WFL, f.wfl, n, value)]

    def serialize(self, w):
        cls = self.cls
        w('void %s::SerializeFields(%s::io::CodedOutputStream* output) const {' % (cls, RUNTIME))
        ranges = sorted(self.m.extension_ranges)
        ri = 0
        for f in self.by_number:
            while ri < len(ranges) and ranges[ri][0] < f.number:
                w('  _extensions_.SerializeRange(%d, %d, output);' % ranges[ri])
                ri += 1
            if f.repeated:
                self.serialize_repeated(f, w)
            elif f.oneof is not None:
                w('  if (has_%s()) {' % f.name)
                for line in self.write_value(f, self.value_ref(f), '    '):
                    w(line)
                w('  }')
            else:
                w('  if (%s) {' % self.has_expr(f))
                for line in self.write_value(f, self.value_ref(f), '    '):
                    w(line)
                w('  }')
        while ri < len(ranges):
            w('  _extensions_.SerializeRange(%d, %d, output);' % ranges[ri])
            ri += 1
        w('  const ::std::string& unknown = _internal_metadata_.unknown_fields();')
        w('  if (!unknown.empty()) output->WriteRaw(unknown.data(), static_cast<int>(unknown.size()));')
        w('}')
        w('')

    def serialize_repeated(self, f, w):
        mem = f.member
        if f.f.packed:
            w('  if (%s.size() > 0) {' % mem)
            w('    output->WriteTag(%du);' % f.tag('LENGTH_DELIMITED'))
            w('    output->WriteVarint32(static_cast<uint32_t>(_%s_cached_byte_size_));' % f.f.name)
            array_writer = PACKED_ARRAY_WRITERS.get(f.kind)
            if array_writer:
                w('    %s::%s(%s.data(), %s.size(), output);' % (WFL, array_writer, mem, mem))
            else:
                w('    for (int i = 0; i < %s.size(); ++i) {' % mem)
                w('      %s::Write%sNoTag(%s.Get(i), output);' % (WFL, f.wfl, mem))
                w('    }')
            w('  }')
            return
        w('  for (int i = 0; i < %s.size(); ++i) {' % mem)
        value = '%s.Get(i)' % mem
        for line in self.write_value(f, value, '    '):
            w(line)
        w('  }')

    def parse(self, w):
        cls = self.cls
        w('bool %s::MergeFieldsFrom(%s::io::CodedInputStream* input) {' % (cls, RUNTIME))
        w('  %s::UnknownFieldOutput unknown(&_internal_metadata_);' % INTERNAL)
        w('  for (;;) {')
        w('    const uint32_t tag = input->ReadTag();')
        w('    switch (tag >> 3) {')
        for f in self.by_number:
            w('      case %d: {' % f.number)
            self.parse_field(f, w, '        ')
            w('        break;')
            w('      }')
        w('      default: {')
        if self.by_number:
            w('      handle_unusual:')
        w('        if (tag == 0 || (tag & 7) == 4) return true;')
        for start, end in sorted(self.m.extension_ranges):
            w('        if (tag >= %du && tag < %du) {' % (start << 3, (end << 3) if end < 2**29 else 0xffffffff))
            w('          if (!_extensions_.ParseField(tag, input, internal_default_instance(), unknown.stream())) {')
            w('            return false;')
            w('          }')
            w('          break;')
            w('        }')
        w('        if (!%s::SkipField(input, tag, unknown.stream())) return false;' % WFL)
        w('        break;')
        w('      }')
        w('    }')
        w('  }')
        w('}')
        w('')

    def parse_field(self, f, w, ind):
        tag = f.tag()
        n = f.number
        if f.repeated and f.is_scalar:
            packed_tag = f.tag('LENGTH_DELIMITED')
            read = '&%s::Read%s' % (WFL, f.wfl)
            st = f.storage_cpp
            w('%sif (tag == %du) {' % (ind, tag))
            if f.kind == 'enum':
                w('%s  int value;' % ind)
                w('%s  if (!%s::ReadEnum(input, &value)) return false;' % (ind, WFL))
                w('%s  if (%s_IsValid(value)) {' % (ind, qualified(f.f.type)))
                w('%s    if (!%s::AddScalar(input, &%s, value)) return false;' % (ind, WFL, f.member))
                w('%s  } else {' % ind)
                w('%s    %s::WriteUnknownEnum(%d, value, unknown.stream());' % (ind, WFL, n))
                w('%s  }' % ind)
            elif f.fixed_size and f.kind != 'bool' and tag < 0x80:
                w('%s  if (!%s::ReadRepeatedFixed<%s, %s>(%du, input, &%s)) return false;' % (
                    ind, WFL, st, read, tag, f.member))
            else:
                w('%s  %s value;' % (ind, st))
                w('%s  if (!%s::Read%s(input, &value)) return false;' % (ind, WFL, f.wfl))
                w('%s  if (!%s::AddScalar(input, &%s, value)) return false;' % (ind, WFL, f.member))
            w('%s} else if (tag == %du) {' % (ind, packed_tag))
            if f.kind == 'enum':
                w('%s  if (!%s::ReadPackedEnum(input, %d, &%s_IsValid, unknown.stream(), &%s)) {' % (
                    ind, WFL, n, qualified(f.f.type), f.member))
                w('%s    return false;' % ind)
                w('%s  }' % ind)
            elif f.fixed_size and f.kind != 'bool':
                w('%s  if (!%s::ReadPackedFixed<%s, %s>(input, &%s)) return false;' % (
                    ind, WFL, st, read, f.member))
            else:
                w('%s  if (!%s::ReadPackedVarint<%s, %s>(input, &%s)) return false;' % (
                    ind, WFL, st, read, f.member))
            w('%s} else {' % ind)
            w('%s  goto handle_unusual;' % ind)
            w('%s}' % ind)
            return
        w('%sif (tag != %du) goto handle_unusual;' % (ind, tag))
        if f.repeated:
            if f.kind == 'group':
                w('%sif (!%s::ReadGroup(%d, input, %s.Add())) return false;' % (ind, WFL, n, f.member))
            elif f.kind == 'message':
                w('%sif (!%s::ReadMessage(input, %s.Add())) return false;' % (ind, WFL, f.member))
            else:
                w('%sif (!%s::ReadString(input, %s.Add())) return false;' % (ind, WFL, f.member))
            return
        if f.kind == 'group':
            w('%sif (!%s::ReadGroup(%d, input, mutable_%s())) return false;' % (ind, WFL, n, f.name))
        elif f.kind == 'message':
            w('%sif (!%s::ReadMessage(input, mutable_%s())) return false;' % (ind, WFL, f.name))
        elif f.is_string:
            w('%sif (!%s::ReadString(input, mutable_%s())) return false;' % (ind, WFL, f.name))
        elif f.kind == 'enum':
            w('%sint value;' % ind)
            w('%sif (!%s::ReadEnum(input, &value)) return false;' % (ind, WFL))
            w('%sif (%s_IsValid(value)) {' % (ind, qualified(f.f.type)))
            w('%s  set_%s(static_cast<%s>(value));' % (ind, f.name, f.type_cpp))
            w('%s} else {' % ind)
            w('%s  %s::WriteUnknownEnum(%d, value, unknown.stream());' % (ind, WFL, n))
            w('%s}' % ind)
        elif f.oneof is not None:
            w('%s%s value;' % (ind, f.storage_cpp))
            w('%sif (!%s::Read%s(input, &value)) return false;' % (ind, WFL, f.wfl))
            w('%sset_%s(value);' % (ind, f.name))
        else:
            w('%sset_has_%s();' % (ind, f.f.name))
            w('%sif (!%s::Read%s(input, &%s)) return false;' % (ind, WFL, f.wfl, f.member))


    def hookable(self):
        """Whether the message gets CheckFieldsWithHook: a loop of its own
        and a message field to hook."""
        return (self.info.field_checks and not self.m.extension_ranges and
                any(f.kind == 'message' for f in self.fields))

    def check_fields(self, w):
        """CheckFieldsFrom: the field loop of parse(), tag for tag, with every
        value read into a local or passed over by a check of the same reader.
        With a message field, the loop is CheckFieldsWithHook's, and
        CheckFieldsFrom, inline in the header, hooks no field."""
        cls = self.cls
        hooked = self.hookable()
        if hooked:
            head = 'bool %s::CheckFieldsWithHook(' % cls
            w('%s%s::io::CodedInputStream* input,' % (head, RUNTIME))
            w('%sconst %s::CheckHook& hook) {' % (' ' * len(head), WFL))
        else:
            w('bool %s::CheckFieldsFrom(%s::io::CodedInputStream* input) {' % (cls, RUNTIME))
        if self.m.extension_ranges:
            w('  // Extensions parse as their registrations say: merge into a scratch message.')
            w('  return %s::CheckFieldsByMerging<%s>(input);' % (WFL, cls))
            w('}')
            w('')
            return
        w('  // A budget refuses by what parsing allocates: count it by parsing.')
        w('  if (input->HasAllocationBudget()) return %s::CheckFieldsByMerging<%s>(input%s);' % (
            WFL, cls, ', hook' if hooked else ''))
        w('  for (;;) {')
        w('    const uint32_t tag = input->ReadTagOrLimit();')
        w('    switch (tag >> 3) {')
        for f in self.by_number:
            w('      case %d: {' % f.number)
            self.check_field(f, w, '        ')
            w('        break;')
            w('      }')
        w('      default: {')
        if self.by_number:
            w('      handle_unusual:')
        w('        if (tag == 0 || (tag & 7) == 4) return true;')
        w('        if (!%s::CheckUnknownField(input, tag)) return false;' % WFL)
        w('        break;')
        w('      }')
        w('    }')
        w('  }')
        w('}')
        w('')

    def check_fields_of(self, f):
        """The field loop that checks a message field's type."""
        if f.f.type.file.path in self.info.field_check_files:
            return '&%s::CheckFieldsFrom' % f.type_cpp
        return '&%s::CheckFieldsByMerging<%s>' % (WFL, f.type_cpp)

    def check_field(self, f, w, ind):
        tag = f.tag()
        if f.repeated and f.is_scalar:
            w('%sif (tag == %du) {' % (ind, tag))
            if f.fixed_size and f.kind != 'bool':
                w('%s  if (!%s::CheckFixed(input, %d)) return false;' % (ind, WFL, f.fixed_size))
            elif f.wfl in VARINT_READERS:
                w('%s  if (!%s::CheckVarint(input)) return false;' % (ind, WFL))
            else:
                w('%s  %s value;' % (ind, f.storage_cpp))
                w('%s  if (!%s::Read%s(input, &value)) return false;' % (ind, WFL, f.wfl))
            w('%s} else if (tag == %du) {' % (ind, f.tag('LENGTH_DELIMITED')))
            if f.kind == 'enum':
                w('%s  if (!%s::CheckPackedEnum(input)) return false;' % (ind, WFL))
            elif f.fixed_size and f.kind != 'bool':
                w('%s  if (!%s::CheckPackedFixed(input, %d)) return false;' % (
                    ind, WFL, f.fixed_size))
            else:
                w('%s  if (!%s::CheckPackedVarint(input)) return false;' % (ind, WFL))
            w('%s} else {' % ind)
            w('%s  goto handle_unusual;' % ind)
            w('%s}' % ind)
            return
        w('%sif (tag != %du) goto handle_unusual;' % (ind, tag))
        if f.kind == 'group':
            w('%sif (!%s::CheckGroup(%d, input, %s)) return false;' % (
                ind, WFL, f.number, self.check_fields_of(f)))
        elif f.kind == 'message':
            w('%sif (hook.number == %d) {' % (ind, f.number))
            w('%s  if (!%s::CheckHookedMessage(input, hook)) return false;' % (ind, WFL))
            w('%s} else if (!%s::CheckMessageOf<%s>(input)) {' % (
                ind, WFL, self.check_fields_of(f)))
            w('%s  return false;' % ind)
            w('%s}' % ind)
        elif f.is_string:
            w('%sif (!%s::CheckString(input)) return false;' % (ind, WFL))
        elif f.fixed_size and f.kind != 'bool':
            w('%sif (!%s::CheckFixed(input, %d)) return false;' % (ind, WFL, f.fixed_size))
        elif f.wfl in VARINT_READERS:
            w('%sif (!%s::CheckVarint(input)) return false;' % (ind, WFL))
        else:
            w('%s%s value;' % (ind, f.storage_cpp))
            w('%sif (!%s::Read%s(input, &value)) return false;' % (ind, WFL, f.wfl))


class FileInfo:
    def __init__(self, schema, runtime_version, field_check_files=frozenset()):
        self.schema = schema
        self.mangled = mangle_path(schema.path)
        self.init_function = 'InitDefaults_' + self.mangled
        self.access_struct = 'InitDefaultsAccess_' + self.mangled
        arena_option = schema.options.get('arena_support')
        self.arena = arena_option == 'true'
        # The files whose messages get CheckFieldsFrom, a parse that keeps
        # nothing; this one among them or not.
        self.field_check_files = field_check_files
        self.field_checks = schema.path in field_check_files
        version = schema.options.get('runtime_version')
        self.runtime_version = int(version) if version is not None else runtime_version
        self._check_cache = {}

    def needs_check(self, message):
        """Whether a message type has required fields or extensions below it."""
        memo = self._check_cache

        def visit(m, stack):
            if m.full_name in memo:
                return memo[m.full_name]
            if m.full_name in stack:
                return False
            stack = stack | {m.full_name}
            result = bool(m.extension_ranges)
            for field in m.fields:
                if field.label == 'required':
                    result = True
                if isinstance(field.type, Message) and visit(field.type, stack):
                    result = True
            memo[m.full_name] = result
            return result
        # Cycles: a message in a cycle needs a check when any member does;
        # a second pass settles values computed while the cycle was open.
        result = visit(message, frozenset())
        memo.clear()
        return visit(message, frozenset()) or result


def header_path(schema_path):
    return os.path.splitext(schema_path)[0] + '.sx.h'


def source_path(schema_path):
    return os.path.splitext(schema_path)[0] + '.sx.cc'


def enum_decl(enum, out):
    w = out.append
    name = enum.cpp_name
    w('enum %s : int {' % name)
    for vname, number in enum.values:
        w('  %s = %d,' % (enum.value_cpp_name(vname), number))
    w('};')
    w('bool %s_IsValid(int value);' % name)
    numbers = [v[1] for v in enum.values]
    min_name = [v[0] for v in enum.values if v[1] == min(numbers)][0]
    max_name = [v[0] for v in enum.values if v[1] == max(numbers)][0]
    w('constexpr %s %s_MIN = %s;' % (name, name, enum.value_cpp_name(min_name)))
    w('constexpr %s %s_MAX = %s;' % (name, name, enum.value_cpp_name(max_name)))
    w('')


def enum_source(enum, out):
    w = out.append
    w('bool %s_IsValid(int value) {' % enum.cpp_name)
    w('  switch (value) {')
    for number in sorted(set(v[1] for v in enum.values)):
        w('    case %d:' % number)
    w('      return true;')
    w('    default:')
    w('      return false;')
    w('  }')
    w('}')
    w('')


def open_namespace(package, out):
    for part in package.split('.') if package else []:
        out.append('namespace %s {' % part)
    out.append('')


def close_namespace(package, out):
    for part in reversed(package.split('.')) if package else []:
        out.append('}  // namespace %s' % part)
    out.append('')


def generate(schema, runtime_version, field_check_files=frozenset()):
    info = FileInfo(schema, runtime_version, field_check_files)
    messages = schema.all_messages()
    gens = [MessageGen(m, info) for m in messages]
    guard = 'SERIX_GEN_' + info.mangled.upper() + '_'

    h = []
    h.append('// Generated by schemac from %s. Do not edit.' % schema.path)
    h.append('#ifndef %s' % guard)
    h.append('#define %s' % guard)
    h.append('')
    h.append('#include <cstring>')
    h.append('#include <limits>')
    h.append('#include <string>')
    h.append('')
    h.append('#include "serix/generated_message.h"')
    for imported in schema.imports:
        h.append('#include "%s"' % header_path(imported))
    h.append('')
    h.append('namespace zentrik_serix_gen {')
    h.append('// Runs the one-time initialisation of this file: version check, default')
    h.append('// instances, extension registrations.')
    h.append('void %s();' % info.init_function)
    h.append('struct %s;' % info.access_struct)
    h.append('}  // namespace zentrik_serix_gen')
    h.append('')
    open_namespace(schema.package, h)
    for m in messages:
        h.append('class %s;' % m.cpp_name)
    h.append('')
    for enum in schema.all_enums():
        enum_decl(enum, h)
    for g in gens:
        g.class_decl(h)
    for ext in schema.extensions:
        h.append('inline constexpr %s::ExtensionIdentifier<%s, %s> %s{%d, %d};' % (
            INTERNAL, qualified(ext.extendee), qualified(ext.type), safe_name(ext.name),
            ext.number, FIELD_TYPE_NUMBERS[ext.kind]))
    if schema.extensions:
        h.append('')
    for g in gens:
        g.accessor_defs(h)
        h.append('')
    close_namespace(schema.package, h)
    h.append('#endif  // %s' % guard)
    h.append('')

    c = []
    c.append('// Generated by schemac from %s. Do not edit.' % schema.path)
    c.append('#include "%s"' % header_path(schema.path))
    c.append('')
    c.append('#include <algorithm>')
    c.append('')
    open_namespace(schema.package, c)
    for enum in schema.all_enums():
        enum_source(enum, c)
    for g in gens:
        g.source(c)
    close_namespace(schema.package, c)
    c.extend(init_source(schema, info, messages, gens))
    return '\n'.join(h), '\n'.join(c) + '\n'


def init_source(schema, info, messages, gens):
    c = []
    w = c.append
    w('namespace zentrik_serix_gen {')
    w('')
    w('struct %s {' % info.access_struct)
    w('  static void Run();')
    w('};')
    w('')
    w('namespace {')
    w('%s::RunOnceWord init_once{0};' % INTERNAL)
    w('void Shutdown() {}')
    w('void Run() { %s::Run(); }' % info.access_struct)
    w('}  // namespace')
    w('')
    if info.runtime_version == QUILLORA_RUNTIME_VERSION:
        w('// Files made for this version need the runtime build that carries it.')
        w('extern "C" const int zentrik_serix_runtime_build_%d;' % QUILLORA_RUNTIME_VERSION)
        w('')
    w('void %s::Run() {' % info.access_struct)
    if info.runtime_version == QUILLORA_RUNTIME_VERSION:
        w('  (void)*static_cast<const volatile int*>(&zentrik_serix_runtime_build_%d);' % QUILLORA_RUNTIME_VERSION)
    w('  %s::CheckRuntimeVersion(%d, %d, "%s");' % (
        INTERNAL, info.runtime_version, info.runtime_version, schema.path))
    w('  %s::InitEmptyStringOnce();' % INTERNAL)
    for imported in schema.imported_files:
        w('  %s();' % FileInfo(imported, 0).init_function)
    ns = namespace_of(schema.package)
    for g in gens:
        for f in g.fields:
            if f.has_string_default:
                data = f.f.default[1]
                w('  %s::%s::%s = new ::std::string(%s, %d);' % (
                    ns, g.cls, f.default_string_var, c_string(data), len(data)))
    for g in gens:
        storage = '%s::%s_default_instance' % (ns, g.cls)
        w('  new (%s.memory()) %s::%s(%s::%s::DefaultInstanceTag());' % (storage, ns, g.cls, ns, g.cls))
        w('  %s.MarkConstructed();' % storage)
    for g in gens:
        for f in g.fields:
            if f.is_message and not f.repeated and f.oneof is None:
                w('  %s::%s_default_instance.get()->%s = const_cast<%s*>(%s::internal_default_instance());' % (
                    ns, g.cls, f.member, f.type_cpp, f.type_cpp))
    for ext in schema.all_extensions():
        w('  %s::RegisterExtension(%s::internal_default_instance(), %d, %d, false, false,' % (
            INTERNAL, qualified(ext.extendee), ext.number, FIELD_TYPE_NUMBERS[ext.kind]))
        w('                        %s::internal_default_instance());' % qualified(ext.type))
    w('  %s::RegisterShutdownFunction(&Shutdown);' % INTERNAL)
    w('}')
    w('')
    w('void %s() { %s::RuntimeRunOnce(&init_once, &Run); }' % (info.init_function, INTERNAL))
    w('')
    w('}  // namespace zentrik_serix_gen')
    w('')
    return c
