#pragma once

#include "FolderIdentity.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {

// A file as a directory search listed it: the entry of the folder that the search opened, not a
// path to look up again. Copies share what the platform learns of the file (whether it is still the
// one that was measured or copied). A null ListedFile names nothing.
class ListedFile
{
public:
    // What a platform keeps of a listed file between the operations on it; each platform's file
    // system derives its own and acts only on the ones it made.
    class State
    {
    public:
        virtual ~State() = default;
        State(const State &) = delete;
        State &operator=(const State &) = delete;

        // The folder part of the search's pattern followed by the listed name.
        [[nodiscard]] const std::u16string &windowsPath() const noexcept { return m_windowsPath; }
        [[nodiscard]] std::u16string_view name() const noexcept
        {
            return std::u16string_view(m_windowsPath).substr(m_nameStart);
        }
        // The folder the file was listed in (links followed).
        [[nodiscard]] const FolderIdentity &folderIdentity() const noexcept { return m_folder; }

    protected:
        State(std::u16string_view folderText, std::u16string_view name, FolderIdentity folder)
            : m_nameStart(folderText.size()), m_folder(folder)
        {
            m_windowsPath.reserve(folderText.size() + name.size());
            m_windowsPath += folderText;
            m_windowsPath += name;
        }

    private:
        std::u16string m_windowsPath;
        std::size_t m_nameStart;
        FolderIdentity m_folder;
    };

    ListedFile() = default;
    explicit ListedFile(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    [[nodiscard]] bool isNull() const noexcept { return !m_state; }
    // The empty text for a null ListedFile.
    [[nodiscard]] const std::u16string &windowsPath() const noexcept;
    [[nodiscard]] std::u16string_view name() const noexcept { return m_state ? m_state->name() : std::u16string_view(); }
    [[nodiscard]] FolderIdentity folderIdentity() const noexcept
    {
        return m_state ? m_state->folderIdentity() : FolderIdentity{};
    }

    [[nodiscard]] State *state() const noexcept { return m_state.get(); }

private:
    std::shared_ptr<State> m_state;
};

} // namespace platform
