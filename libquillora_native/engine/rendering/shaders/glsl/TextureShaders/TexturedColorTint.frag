precision mediump float;
uniform sampler2D sampler;
varying mediump vec2 v_texCoord;
varying lowp vec4 v_colorFilter;

void main() {
  gl_FragColor = texture2D(sampler, v_texCoord) * v_colorFilter;
}
