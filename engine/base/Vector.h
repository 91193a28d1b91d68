#pragma once
// An ordered list of engine objects that holds one reference to each element
// (retained on insert, released on removal and when the list goes away).
// T must derive from Ref. Null elements are refused.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

template <typename T>
class Vector {
    static_assert(std::is_pointer_v<T>, "Vector holds pointers: Vector<Node*>");

public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    Vector() = default;
    Vector(std::initializer_list<T> items) {
        for (T item : items) pushBack(item);
    }
    Vector(const Vector& other) : data_(other.data_) { retainAll(); }
    Vector(Vector&& other) noexcept : data_(std::move(other.data_)) { other.data_.clear(); }
    Vector& operator=(const Vector& other) {
        if (this != &other) {
            Vector copy(other);
            swap(copy);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            clear();
            data_ = std::move(other.data_);
            other.data_.clear();
        }
        return *this;
    }
    ~Vector() { clear(); }

    void swap(Vector& other) noexcept { data_.swap(other.data_); }
    void reserve(std::size_t n) { data_.reserve(n); }
    std::size_t capacity() const { return data_.capacity(); }

    std::size_t size() const { return data_.size(); }
    bool empty() const { return data_.empty(); }
    T at(std::size_t i) const { return data_.at(i); }
    T operator[](std::size_t i) const { return data_[i]; }
    T front() const { return data_.empty() ? nullptr : data_.front(); }
    T back() const { return data_.empty() ? nullptr : data_.back(); }

    // Index of the first occurrence, or -1.
    long getIndex(T object) const {
        auto it = std::find(data_.begin(), data_.end(), object);
        return it == data_.end() ? -1 : static_cast<long>(it - data_.begin());
    }
    bool contains(T object) const { return getIndex(object) >= 0; }

    void pushBack(T object) {
        if (!object) return;
        object->retain();
        data_.push_back(object);
    }
    void insert(std::size_t index, T object) {
        if (!object) return;
        object->retain();
        data_.insert(data_.begin() + static_cast<long>(std::min(index, data_.size())), object);
    }
    // Removes the last element; its reference is released.
    void popBack() {
        if (data_.empty()) return;
        T last = data_.back();
        data_.pop_back();
        last->release();
    }
    // Removes the first occurrence (or every one); true when something went.
    bool eraseObject(T object, bool all = false) {
        bool removed = false;
        for (auto it = data_.begin(); it != data_.end();) {
            if (*it == object) {
                it = data_.erase(it);
                object->release();
                removed = true;
                if (!all) break;
            } else {
                ++it;
            }
        }
        return removed;
    }
    void erase(std::size_t index) {
        if (index >= data_.size()) return;
        T object = data_[index];
        data_.erase(data_.begin() + static_cast<long>(index));
        object->release();
    }
    void replace(std::size_t index, T object) {
        if (!object || index >= data_.size()) return;
        object->retain();
        data_[index]->release();
        data_[index] = object;
    }
    void clear() {
        // Release after emptying, so a destructor that looks at this list sees it consistent.
        std::vector<T> old;
        old.swap(data_);
        for (T object : old) object->release();
        if (data_.empty()) {
            old.clear();
            data_.swap(old);  // keep the storage: clearing and refilling allocates nothing
        }
    }

    iterator begin() { return data_.begin(); }
    iterator end() { return data_.end(); }
    const_iterator begin() const { return data_.begin(); }
    const_iterator end() const { return data_.end(); }

    // The raw pointers, for algorithms that do not change ownership.
    const std::vector<T>& raw() const { return data_; }

private:
    void retainAll() {
        for (T object : data_) object->retain();
    }
    std::vector<T> data_;
};

}  // namespace engine
