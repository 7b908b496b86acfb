// Binary memory streams for the flat records of the effect: values are appended to, and read back
// from, byte arrays in the machine's own byte order.
#pragma once

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace simple {

// The byte-order step of every typed operation; it only swaps when the data's byte order differs
// from the machine's, which never happens in this system.
template <bool same_endian, typename T>
void swap_endian_if_same_endian_is_false(T& value)
{
    if constexpr (!same_endian) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
        std::memcpy(&value, bytes, sizeof(T));
    }
}

template <bool same_endian>
class basic_mem_ostream {
public:
    basic_mem_ostream() = default;

    void write(const int& value) { writeValue(value); }
    void write(const float& value) { writeValue(value); }
    void write(const char* bytes, std::size_t count) { m_vec.insert(m_vec.end(), bytes, bytes + count); }
    void write(const std::vector<char>& bytes) { m_vec.insert(m_vec.end(), bytes.begin(), bytes.end()); }

    std::vector<char>& get_internal_vec() { return m_vec; }

private:
    template <typename T>
    void writeValue(T value)
    {
        swap_endian_if_same_endian_is_false<same_endian>(value);
        write(reinterpret_cast<const char*>(&value), sizeof(T));
    }

    std::vector<char> m_vec;
};

template <bool same_endian>
class basic_mem_istream {
public:
    basic_mem_istream(const char* bytes, std::size_t count) { open(bytes, count); }

    // Takes a copy: the caller's buffer is not referred to afterwards.
    void open(const char* bytes, std::size_t count)
    {
        m_index = 0;
        m_vec.clear();
        m_vec.reserve(count);
        m_vec.insert(m_vec.end(), bytes, bytes + count);
    }

    bool eof() const { return m_index >= m_vec.size(); }

    // Every read fails (and changes nothing) at the end of the data or when too few bytes remain.
    void read(char* out, std::size_t count)
    {
        check(count);
        if (count > 0) std::memcpy(out, m_vec.data() + m_index, count);
        m_index += count;
    }
    void read(int& value) { readValue(value); }
    void read(float& value) { readValue(value); }
    void read(std::string& out, unsigned count)
    {
        check(count);
        out.assign(m_vec.data() + m_index, count);
        m_index += count;
    }

private:
    void check(std::size_t count) const
    {
        if (eof() || count > m_vec.size() - m_index) throw std::runtime_error("Premature end of array!");
    }
    template <typename T>
    void readValue(T& value)
    {
        T tmp;
        read(reinterpret_cast<char*>(&tmp), sizeof(T));
        swap_endian_if_same_endian_is_false<same_endian>(tmp);
        value = tmp;
    }

    std::vector<char> m_vec;
    unsigned long long m_index = 0;  // read position
};

// The only instances the system uses: data in the machine's own byte order.
using mem_ostream = basic_mem_ostream<true>;
using mem_istream = basic_mem_istream<true>;

inline mem_ostream& operator<<(mem_ostream& os, const int& value) { os.write(value); return os; }
inline mem_ostream& operator<<(mem_ostream& os, const float& value) { os.write(value); return os; }
// A string goes out as a 32-bit length, then its bytes (none when the length is 0), no terminator.
inline mem_ostream& operator<<(mem_ostream& os, const char* text)
{
    const int length = static_cast<int>(std::strlen(text));
    os.write(length);
    if (length > 0) os.write(text, static_cast<std::size_t>(length));
    return os;
}
inline mem_ostream& operator<<(mem_ostream& os, const std::string& text)
{
    const int length = static_cast<int>(text.size());
    os.write(length);
    if (length != 0) os.write(text.data(), text.size());
    return os;
}

inline mem_istream& operator>>(mem_istream& is, int& value) { is.read(value); return is; }
inline mem_istream& operator>>(mem_istream& is, float& value) { is.read(value); return is; }
// A stored length of 0 or below gives the empty string and consumes only the length.
inline mem_istream& operator>>(mem_istream& is, std::string& text)
{
    text.clear();
    int length = 0;
    is.read(length);
    if (length > 0) is.read(text, static_cast<unsigned>(length));
    return is;
}

}  // namespace simple
