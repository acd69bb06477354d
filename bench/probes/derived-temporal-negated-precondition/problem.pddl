(define (problem tpp) (:domain tp) (:objects m1 m2 - machine) (:init (here)) (:goal (and (done m1) (done m2) (calm))))
