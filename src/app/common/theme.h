#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace glimmercube {

/// Tone (0 = black .. 100 = white) of the colour with the given CIE LCh hue and chroma; the
/// chroma is reduced until the colour fits sRGB, so it never returns an out-of-gamut colour.
QColor toneColor(double hueDegrees, double chroma, double tone);

/// Hue and chroma of a colour in CIE LCh; used to seed the tonal palettes.
struct HueChroma
{
    double hue = 0;
    double chroma = 0;
};
HueChroma hueChromaOf(const QColor &color);

/// The application's colours. The screens ask for a colour by what it is for (the fill of a
/// changed row, the text on a saturated fill), never by its shade, so what a colour means is
/// decided here. The Material roles come from a light scheme derived from one seed colour with
/// tonal palettes; the others are fixed shades of the Material palette.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

#define GLIMMERCUBE_THEME_COLOR(name) Q_PROPERTY(QColor name MEMBER m_##name CONSTANT)
    // Material roles of the seed's scheme: the window, its bars and the home screen.
    GLIMMERCUBE_THEME_COLOR(primary)
    GLIMMERCUBE_THEME_COLOR(inversePrimary)
    GLIMMERCUBE_THEME_COLOR(surface)
    GLIMMERCUBE_THEME_COLOR(onSurface)
    GLIMMERCUBE_THEME_COLOR(onSurfaceVariant)
    GLIMMERCUBE_THEME_COLOR(inverseSurface)
    GLIMMERCUBE_THEME_COLOR(onInverseSurface)
    GLIMMERCUBE_THEME_COLOR(outline)
    GLIMMERCUBE_THEME_COLOR(outlineVariant)
    GLIMMERCUBE_THEME_COLOR(shadow)

    // Shared by every screen.
    GLIMMERCUBE_THEME_COLOR(noFill)
    // Text and icons on a saturated fill (the Save button, the disconnect banner, the used
    // share of the disk bar, a notification's action).
    GLIMMERCUBE_THEME_COLOR(onAccent)
    // Secondary text: the root path, notes, sizes, a card's second line.
    GLIMMERCUBE_THEME_COLOR(mutedText)
    // A failed load, said in place of what it would have shown.
    GLIMMERCUBE_THEME_COLOR(errorText)
    // Laid over a pressed control (a press ripple).
    GLIMMERCUBE_THEME_COLOR(pressOverlay)
    // Under what floats above the page: a lifted row, the drag pill.
    GLIMMERCUBE_THEME_COLOR(liftShadow)

    // Notifications by outcome: done, an editor action that failed, an error report.
    GLIMMERCUBE_THEME_COLOR(successNotification)
    GLIMMERCUBE_THEME_COLOR(failureNotification)
    GLIMMERCUBE_THEME_COLOR(errorNotification)

    // Scene cards: the order's rows, the available scenes and the drag pill.
    GLIMMERCUBE_THEME_COLOR(cardFill)
    GLIMMERCUBE_THEME_COLOR(rowText)
    GLIMMERCUBE_THEME_COLOR(orderRowBorder)
    GLIMMERCUBE_THEME_COLOR(availableRowBorder)
    GLIMMERCUBE_THEME_COLOR(dragPreviewBorder)
    GLIMMERCUBE_THEME_COLOR(dragHandle)
    GLIMMERCUBE_THEME_COLOR(orderBadge)
    GLIMMERCUBE_THEME_COLOR(orderBadgeText)
    // A row the unsaved changes moved, added or edited.
    GLIMMERCUBE_THEME_COLOR(changedRowFill)
    GLIMMERCUBE_THEME_COLOR(changedRowBorder)
    GLIMMERCUBE_THEME_COLOR(changedRowBadge)
    GLIMMERCUBE_THEME_COLOR(changedRowText)
    // A row armed for deletion: its badge and the bin on it.
    GLIMMERCUBE_THEME_COLOR(armedBadge)
    GLIMMERCUBE_THEME_COLOR(onArmedBadge)
    // Where a dragged scene would land: the lit drop slot, the border of the card it is over.
    GLIMMERCUBE_THEME_COLOR(dropTarget)
    // The edit mark of a text animation: at rest (and the pencil under the pointer), hovered
    // or pressed, and its pencil icon.
    GLIMMERCUBE_THEME_COLOR(editMarkFill)
    GLIMMERCUBE_THEME_COLOR(editMarkActiveFill)
    GLIMMERCUBE_THEME_COLOR(editIcon)
    // The kind of a scene without editable text: a scene file, or another file.
    GLIMMERCUBE_THEME_COLOR(animationIcon)
    GLIMMERCUBE_THEME_COLOR(movieIcon)
    // A row whose show-card entry names no file on the device: greyed, saying "File missing".
    GLIMMERCUBE_THEME_COLOR(missingRowFill)
    GLIMMERCUBE_THEME_COLOR(missingRowBorder)
    GLIMMERCUBE_THEME_COLOR(missingRowText)

    // The two boxes of the editor.
    GLIMMERCUBE_THEME_COLOR(orderBoxFill)
    GLIMMERCUBE_THEME_COLOR(orderBoxBorder)
    GLIMMERCUBE_THEME_COLOR(availableBoxFill)
    GLIMMERCUBE_THEME_COLOR(availableBoxBorder)

    // The editor's header: the unsaved-changes badge, Save, and undo and redo.
    GLIMMERCUBE_THEME_COLOR(unsavedBadge)
    GLIMMERCUBE_THEME_COLOR(unsavedBadgeBorder)
    GLIMMERCUBE_THEME_COLOR(onUnsavedBadge)
    GLIMMERCUBE_THEME_COLOR(saveButtonFill)
    GLIMMERCUBE_THEME_COLOR(historyIcon)
    GLIMMERCUBE_THEME_COLOR(disabledIcon)

    // The disk usage panel: its frame and icon, the bar's track and its fill from left to right.
    GLIMMERCUBE_THEME_COLOR(panelBorder)
    GLIMMERCUBE_THEME_COLOR(panelIcon)
    GLIMMERCUBE_THEME_COLOR(usageTrack)
    GLIMMERCUBE_THEME_COLOR(usageFillStart)
    GLIMMERCUBE_THEME_COLOR(usageFillEnd)

    // The device screen: the banner of a pulled device, the failed-read panel, and the text
    // field outline and the destructive button of its dialogs.
    GLIMMERCUBE_THEME_COLOR(disconnectBanner)
    GLIMMERCUBE_THEME_COLOR(errorPanelAccent)
    GLIMMERCUBE_THEME_COLOR(fieldOutline)
    GLIMMERCUBE_THEME_COLOR(fieldLabel)
    GLIMMERCUBE_THEME_COLOR(destructiveAction)
    // A damaged show card's panel, and the mark of a scene file that cannot be read.
    GLIMMERCUBE_THEME_COLOR(damagedPanelFill)
    GLIMMERCUBE_THEME_COLOR(damagedPanelBorder)
    GLIMMERCUBE_THEME_COLOR(damagedMark)
    // Laid over a row or card under the pointer (the hover state layer).
    GLIMMERCUBE_THEME_COLOR(hoverOverlay)

    // The home screen: the note when no device is there, a tile without a picture, a tile's
    // press ripple.
    GLIMMERCUBE_THEME_COLOR(noDevicesText)
    GLIMMERCUBE_THEME_COLOR(tileFallbackFill)
    GLIMMERCUBE_THEME_COLOR(tileFallbackIcon)
    GLIMMERCUBE_THEME_COLOR(tileRipple)
#undef GLIMMERCUBE_THEME_COLOR

    // Metrics of the scene rows, shared by the order list, its drag and the available list:
    // a card is at least rowHeight tall, and a drop slot of slotHeight lies above each order
    // card (and below the last one).
    Q_PROPERTY(int rowHeight MEMBER m_rowHeight CONSTANT)
    Q_PROPERTY(int slotHeight MEMBER m_slotHeight CONSTANT)

public:
    static constexpr QRgb seedColor = 0xFF673AB7;

    explicit Theme(QObject *parent = nullptr);

    /// Tone of one of the scheme's palettes ("primary", "secondary", "tertiary", "neutral",
    /// "neutralVariant"); an unknown palette name gives the neutral palette.
    Q_INVOKABLE QColor tone(const QString &palette, double tone) const;

    /// `color` with its alpha replaced: the layers of a drawn shadow.
    Q_INVOKABLE QColor withAlpha(const QColor &color, double alpha) const;

private:
    QColor m_primary, m_inversePrimary, m_surface, m_onSurface, m_onSurfaceVariant,
        m_inverseSurface, m_onInverseSurface, m_outline, m_outlineVariant, m_shadow;
    QColor m_noFill, m_onAccent, m_mutedText, m_errorText, m_pressOverlay, m_liftShadow;
    QColor m_successNotification, m_failureNotification, m_errorNotification;
    QColor m_cardFill, m_rowText, m_orderRowBorder, m_availableRowBorder, m_dragPreviewBorder,
        m_dragHandle, m_orderBadge, m_orderBadgeText, m_changedRowFill, m_changedRowBorder,
        m_changedRowBadge, m_changedRowText, m_armedBadge, m_onArmedBadge, m_dropTarget,
        m_editMarkFill, m_editMarkActiveFill, m_editIcon, m_animationIcon, m_movieIcon,
        m_missingRowFill, m_missingRowBorder, m_missingRowText;
    QColor m_orderBoxFill, m_orderBoxBorder, m_availableBoxFill, m_availableBoxBorder;
    QColor m_unsavedBadge, m_unsavedBadgeBorder, m_onUnsavedBadge, m_saveButtonFill, m_historyIcon,
        m_disabledIcon;
    QColor m_panelBorder, m_panelIcon, m_usageTrack, m_usageFillStart, m_usageFillEnd;
    QColor m_disconnectBanner, m_errorPanelAccent, m_fieldOutline, m_fieldLabel,
        m_destructiveAction;
    QColor m_damagedPanelFill, m_damagedPanelBorder, m_damagedMark, m_hoverOverlay;
    QColor m_noDevicesText, m_tileFallbackFill, m_tileFallbackIcon, m_tileRipple;
    int m_rowHeight = 52;
    int m_slotHeight = 8;
    HueChroma m_seedHueChroma;
};

} // namespace glimmercube
