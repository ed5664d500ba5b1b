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
    // The tint of a row a dragged scene would replace.
    GLIMMERCUBE_THEME_COLOR(dropReplaceFill)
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
    // The used share's figure where it lies on the bare track; on the fill it is onAccent.
    GLIMMERCUBE_THEME_COLOR(onUsageTrack)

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
    // A tooltip: opaque, so that it reads the same over any screen, and its text.
    GLIMMERCUBE_THEME_COLOR(tooltipFill)
    GLIMMERCUBE_THEME_COLOR(onTooltip)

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

    // Sizes in logical pixels, by what they are for, as the colours are: the screens name a role,
    // never a number, so what a size is for decides it here.
#define GLIMMERCUBE_THEME_SIZE(name, pixels)                                                       \
    Q_PROPERTY(int name MEMBER m_##name CONSTANT)                                                  \
    int m_##name = pixels;

    // Type, in the manner of the Material type scale; weights are the screens' own.
    // The home screen's greeting.
    GLIMMERCUBE_THEME_SIZE(displayLarge, 48)
    // The home screen's title bar.
    GLIMMERCUBE_THEME_SIZE(headlineMedium, 28)
    // A screen's own heading: the home screen's prompt, "Failed to read device".
    GLIMMERCUBE_THEME_SIZE(headlineSmall, 24)
    // A device screen's title bar, a dialog's title.
    GLIMMERCUBE_THEME_SIZE(titleLarge, 20)
    // A section of a screen ("Scene Order (Name):"), a device tile's name, the drop hint.
    GLIMMERCUBE_THEME_SIZE(titleMedium, 18)
    // A card's heading ("Disk Usage").
    GLIMMERCUBE_THEME_SIZE(titleSmall, 16)
    // What a banner or a warning panel says is wrong.
    GLIMMERCUBE_THEME_SIZE(alertTitle, 15)
    // A line standing on its own: no devices, what a progress dialog waits for, a tile ejecting.
    GLIMMERCUBE_THEME_SIZE(bodyLarge, 16)
    // Running text: the root path, a scene card's label, a notification.
    GLIMMERCUBE_THEME_SIZE(bodyMedium, 14)
    // A hint beside a heading.
    GLIMMERCUBE_THEME_SIZE(bodySmall, 13)
    // Badges and second lines: a row's number, "Unsaved changes", a card's second line, the
    // usage figures, a field's label.
    GLIMMERCUBE_THEME_SIZE(labelMedium, 12)
    // The smallest marks: "new", "damaged", the device's total size.
    GLIMMERCUBE_THEME_SIZE(labelSmall, 11)

    // A page: around its body, the inset of a title bar's text, and the gutter that keeps a
    // scrolling page's content clear of its scroll bar.
    GLIMMERCUBE_THEME_SIZE(pageMargin, 16)
    GLIMMERCUBE_THEME_SIZE(scrollGutter, 16)
    // Between items laid flush against each other: stacked buttons, a bar and its labels.
    GLIMMERCUBE_THEME_SIZE(flushSpacing, 0)
    // Between the sections of a screen, and between a heading or a note and what follows it.
    GLIMMERCUBE_THEME_SIZE(sectionSpacing, 16)
    GLIMMERCUBE_THEME_SIZE(headingSpacing, 8)
    // Between a heading and the controls in its row, between a title bar's controls, and between
    // a button's icon and its label.
    GLIMMERCUBE_THEME_SIZE(headerSpacing, 8)
    GLIMMERCUBE_THEME_SIZE(barSpacing, 4)
    GLIMMERCUBE_THEME_SIZE(iconLabelSpacing, 6)

    // Banners, notifications and warning panels: the text's inset from the leading edge, the
    // trailing button's from the other, between their parts and lines, a warning panel's own
    // padding, the gap below a banner, and the room around a spinner in a line of text.
    GLIMMERCUBE_THEME_SIZE(barLeadingPadding, 16)
    GLIMMERCUBE_THEME_SIZE(barTrailingPadding, 8)
    GLIMMERCUBE_THEME_SIZE(alertSpacing, 12)
    GLIMMERCUBE_THEME_SIZE(alertPadding, 12)
    GLIMMERCUBE_THEME_SIZE(bannerGap, 8)
    GLIMMERCUBE_THEME_SIZE(snackbarSpacing, 8)
    GLIMMERCUBE_THEME_SIZE(inlineSpinnerPadding, 2)
    // A tooltip's text inside its fill, at the sides and above and below.
    GLIMMERCUBE_THEME_SIZE(tooltipHorizontalPadding, 8)
    GLIMMERCUBE_THEME_SIZE(tooltipVerticalPadding, 4)

    // Cards (the disk usage card): inner padding, below the heading, between its parts, and
    // between lines that belong together (also a warning panel's).
    GLIMMERCUBE_THEME_SIZE(cardPadding, 16)
    GLIMMERCUBE_THEME_SIZE(cardHeadingSpacing, 12)
    GLIMMERCUBE_THEME_SIZE(cardItemSpacing, 8)
    GLIMMERCUBE_THEME_SIZE(cardLineSpacing, 4)

    // Scene cards: inner padding at the sides, between a card's parts, between stacked lines
    // (also a tile's spinner and its text), and the pill under a dragged scene.
    GLIMMERCUBE_THEME_SIZE(rowPadding, 12)
    GLIMMERCUBE_THEME_SIZE(rowSpacing, 12)
    GLIMMERCUBE_THEME_SIZE(lineSpacing, 2)
    GLIMMERCUBE_THEME_SIZE(chipSpacing, 8)
    // A row's number stays this far inside its badge's circle, shrinking (not below the minimum)
    // where three or more digits would touch it.
    GLIMMERCUBE_THEME_SIZE(badgeNumberInset, 2)
    GLIMMERCUBE_THEME_SIZE(badgeNumberMinimum, 9)

    // The editor's list boxes: the list's distance from the box, between the cards (and the
    // filter above them), the scroll bar's inset from the frame and its gap to the list, and
    // the filter field's search icon and text.
    GLIMMERCUBE_THEME_SIZE(listPadding, 8)
    GLIMMERCUBE_THEME_SIZE(listSpacing, 8)
    GLIMMERCUBE_THEME_SIZE(listScrollBarInset, 2)
    GLIMMERCUBE_THEME_SIZE(listScrollBarGap, 4)
    GLIMMERCUBE_THEME_SIZE(searchIconInset, 12)
    GLIMMERCUBE_THEME_SIZE(searchTextInset, 40)

    // Dialogs: around the title (and a progress dialog's content), between paragraphs, between
    // a question and its choices, between the buttons and from the last one to the edge, and
    // between a spinner and what it waits for.
    GLIMMERCUBE_THEME_SIZE(dialogPadding, 24)
    GLIMMERCUBE_THEME_SIZE(dialogContentSpacing, 12)
    GLIMMERCUBE_THEME_SIZE(choiceSpacing, 8)
    GLIMMERCUBE_THEME_SIZE(dialogButtonSpacing, 8)
    GLIMMERCUBE_THEME_SIZE(dialogButtonInset, 16)
    GLIMMERCUBE_THEME_SIZE(progressSpacing, 16)
    // The file list of a restore: a group's heading, and the indented rows below it.
    GLIMMERCUBE_THEME_SIZE(fileSectionTopPadding, 8)
    GLIMMERCUBE_THEME_SIZE(fileSectionBottomPadding, 4)
    GLIMMERCUBE_THEME_SIZE(fileRowIndent, 12)
    GLIMMERCUBE_THEME_SIZE(fileRowSpacing, 12)
    GLIMMERCUBE_THEME_SIZE(fileRowPadding, 2)

    // Outlined text fields: between fields, a one-line field's text from the outline, a
    // multi-line field inside its outline and its text's padding, and the gap in the outline
    // around the field's label.
    GLIMMERCUBE_THEME_SIZE(fieldSpacing, 16)
    GLIMMERCUBE_THEME_SIZE(fieldPadding, 12)
    GLIMMERCUBE_THEME_SIZE(fieldBorderInset, 4)
    GLIMMERCUBE_THEME_SIZE(textAreaPadding, 8)
    GLIMMERCUBE_THEME_SIZE(fieldLabelPadding, 4)

    // A device tile: the margin above and below its card, the card's inner padding, and the gap
    // between the picture and the name.
    GLIMMERCUBE_THEME_SIZE(tileMargin, 8)
    GLIMMERCUBE_THEME_SIZE(tilePadding, 12)
    GLIMMERCUBE_THEME_SIZE(tileNameSpacing, 10)
#undef GLIMMERCUBE_THEME_SIZE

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
        m_dropReplaceFill, m_editMarkFill, m_editMarkActiveFill, m_editIcon, m_animationIcon,
        m_movieIcon, m_missingRowFill, m_missingRowBorder, m_missingRowText;
    QColor m_orderBoxFill, m_orderBoxBorder, m_availableBoxFill, m_availableBoxBorder;
    QColor m_unsavedBadge, m_unsavedBadgeBorder, m_onUnsavedBadge, m_saveButtonFill, m_historyIcon,
        m_disabledIcon;
    QColor m_panelBorder, m_panelIcon, m_usageTrack, m_usageFillStart, m_usageFillEnd,
        m_onUsageTrack;
    QColor m_disconnectBanner, m_errorPanelAccent, m_fieldOutline, m_fieldLabel,
        m_destructiveAction;
    QColor m_damagedPanelFill, m_damagedPanelBorder, m_damagedMark, m_hoverOverlay;
    QColor m_tooltipFill, m_onTooltip;
    QColor m_noDevicesText, m_tileFallbackFill, m_tileFallbackIcon, m_tileRipple;
    int m_rowHeight = 52;
    int m_slotHeight = 8;
    HueChroma m_seedHueChroma;
};

} // namespace glimmercube
