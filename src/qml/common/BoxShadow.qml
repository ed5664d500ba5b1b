pragma ComponentBehavior: Bound
import QtQuick
import GlimmerCube

// The shadow of a rounded rectangle of this item's size: the shape moved down by `offsetY` and
// blurred by `blur` (a Gaussian with sigma = blur * 0.57735 + 0.5), in `color`. Drawn as nested
// rounded rectangles whose alphas compose to the blurred edge, so it needs no shader effect.
Item {
    id: shadow

    property real radius: 8
    property real offsetY: 4
    property real blur: 8
    property color color: Theme.liftShadow

    // One layer per pixel of the fall-off, outermost first. Layer k covers the points no further
    // than `grow` outside the shape; the layers over a point must compose to the blurred alpha
    // there, which fixes each layer's own alpha.
    readonly property var layers: {
        const sigma = blur * 0.57735 + 0.5
        const erf = x => {
            // Abramowitz and Stegun 7.1.26; good to 1.5e-7.
            const sign = x < 0 ? -1 : 1
            const t = 1 / (1 + 0.3275911 * Math.abs(x))
            const y = 1 - (((((1.061405429 * t - 1.453152027) * t) + 1.421413741) * t
                            - 0.284496736) * t + 0.254829592) * t * Math.exp(-x * x)
            return sign * y
        }
        const strength = color.a
        const alphaAt = d => strength * 0.5 * (1 - erf(d / (sigma * Math.SQRT2)))
        const outer = Math.ceil(3 * sigma)
        const inner = Math.ceil(2 * sigma)
        const result = []
        let covered = 0
        for (let grow = outer; grow >= -inner; --grow) {
            const wanted = alphaAt(grow - 0.5)
            const alpha = covered >= 1 ? 0 : Math.max(0, 1 - (1 - wanted) / (1 - covered))
            covered = wanted
            if (alpha > 0.0005)
                result.push({ grow: grow, alpha: alpha })
        }
        return result
    }

    Repeater {
        model: shadow.layers
        Rectangle {
            required property var modelData
            x: -modelData.grow
            y: shadow.offsetY - modelData.grow
            width: Math.max(0, shadow.width + 2 * modelData.grow)
            height: Math.max(0, shadow.height + 2 * modelData.grow)
            radius: Math.max(0, Math.min(shadow.radius + modelData.grow, width / 2, height / 2))
            color: Theme.withAlpha(shadow.color, modelData.alpha)
        }
    }
}
