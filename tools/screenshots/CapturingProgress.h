#pragma once

#include "analysis/Views.h"

#include <QDir>
#include <QString>

#include <functional>

class MsgForm;

// A progress view that passes everything on to the real progress window and, the first time a text
// that `wanted` accepts has been shown, saves a picture of the window.
class CapturingProgress : public GauModule::ProgressView
{
public:
    using Filter = std::function<bool(const QString &)>;

    CapturingProgress(MsgForm &window, QDir folder);

    // Saves <name>.png for the first text that `wanted` accepts.
    void capture(const QString &name, Filter wanted);
    [[nodiscard]] QStringList missing() const;
    // Labels that did not fit their text in a saved picture.
    [[nodiscard]] QStringList clipped() const { return m_clipped; }

    void load() override;
    void showModeless() override;
    void setText(std::u16string_view text) override;
    void refresh() override;
    void hide() override;
    void unload() override;

private:
    struct Shot
    {
        QString name;
        Filter wanted;
        bool saved = false;
    };

    MsgForm &m_window; // non-owning
    QDir m_folder;
    QString m_text;
    QList<Shot> m_shots;
    QStringList m_clipped;
};
