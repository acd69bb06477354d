(define (problem trp) (:domain tr) (:init (heater) (sun)) (:goal (iced)))
