uniform highp mat4 view;
uniform highp mat4 object;
attribute highp vec2 position;
attribute lowp float opacity;
attribute mediump vec2 textureCoord;
varying lowp float v_opacity;
varying mediump vec2 v_texCoord;

void main() {
  v_opacity = opacity;
  v_texCoord = textureCoord;
  gl_Position = view * object * vec4(position, 1.0, 1.0);
}
